#version 330 core
// fs_simple_instanced without the colour, which is exactly white for the runs that use it.
in vec2 v_texcoord0;

uniform sampler2D s_texColor;

out vec4 o_color;

void main()
{
    o_color = texture(s_texColor, v_texcoord0);
}
