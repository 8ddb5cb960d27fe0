#version 330 core
in vec2 v_texcoord0;
out vec4 o_color;
// A filmic tone curve with a slight warm shift.
uniform sampler2D s_tex;

void main()
{
    vec4 c = texture(s_tex, v_texcoord0);
    vec3 x = max(c.rgb * vec3(1.05, 1.0, 0.95) - 0.004, 0.0);
    vec3 mapped = (x * (6.2 * x + 0.5)) / (x * (6.2 * x + 1.7) + 0.06);
    o_color = vec4(mapped, c.a);
}
