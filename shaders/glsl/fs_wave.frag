#version 330 core
in vec2 v_texcoord0;
out vec4 o_color;
// Horizontal sine displacement that travels over time.
uniform sampler2D s_tex;
uniform vec4 u_wave;       // strength, frequency, speed, time in seconds
uniform vec4 u_resolution; // width, height

void main()
{
    float phase = v_texcoord0.y * u_wave.y + u_wave.w * u_wave.z * 6.2831853;
    vec2 uv = v_texcoord0 + vec2(sin(phase) * u_wave.x, 0.0);
    o_color = texture(s_tex, clamp(uv, vec2(0.0), vec2(1.0)));
}
