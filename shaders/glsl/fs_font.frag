#version 330 core
// Glyphs come from a one-channel atlas, read as alpha.
in vec2 v_texcoord0;
in vec4 v_color0;

uniform sampler2D s_texColor;
uniform vec4 u_tintColor;

out vec4 o_color;

void main()
{
    vec4 colour = v_color0 * u_tintColor;
    o_color = vec4(colour.rgb, colour.a * texture(s_texColor, v_texcoord0).a);
}
