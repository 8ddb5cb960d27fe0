#version 330 core
in vec2 v_texcoord0;
out vec4 o_color;
// Blocks of granularity pixels, each one colour (its centre).
uniform sampler2D s_tex;
uniform vec4 u_granularity; // block size in pixels
uniform vec4 u_resolution;  // width, height

void main()
{
    float size = max(u_granularity.x, 1.0);
    vec2 pixel = (floor(v_texcoord0 * u_resolution.xy / size) + 0.5) * size;
    o_color = texture(s_tex, pixel / u_resolution.xy);
}
