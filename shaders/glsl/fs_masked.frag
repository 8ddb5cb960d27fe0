#version 330 core
// Masked meshes blend with one and one minus source alpha, so the colour leaves premultiplied.
in vec2 v_texcoord0;
in vec4 v_color0;

uniform sampler2D s_texColor;
uniform vec4 u_tintColor;

out vec4 o_color;

void main()
{
    vec4 colour = texture(s_texColor, v_texcoord0) * v_color0 * u_tintColor;
    o_color = vec4(colour.rgb * colour.a, colour.a);
}
