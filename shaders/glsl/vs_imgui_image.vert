#version 330 core
// Images in the editor interface: as the interface's vertices, without the vertex colour.
in vec2 a_position;
in vec2 a_texcoord0;

uniform mat4 u_viewProj;

out vec2 v_texcoord0;

void main()
{
    gl_Position = u_viewProj * vec4(a_position, 0.0, 1.0);
    v_texcoord0 = a_texcoord0;
}
