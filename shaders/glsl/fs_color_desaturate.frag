#version 330 core
in vec2 v_texcoord0;
out vec4 o_color;
// Mixes towards grey by the saturation amount; with the threshold on, grey becomes black or white.
uniform sampler2D s_tex;
uniform vec4 u_saturation; // amount of grey (1 all grey)
uniform vec4 u_threshold;  // threshold, 1 when applied

void main()
{
    vec4 c = texture(s_tex, v_texcoord0);
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    if (u_threshold.y > 0.5)
    {
        grey = step(u_threshold.x, grey);
    }
    o_color = vec4(mix(c.rgb, vec3(grey), clamp(u_saturation.x, 0.0, 1.0)), c.a);
}
