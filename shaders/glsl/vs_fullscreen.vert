#version 330 core
// Full-screen passes: a triangle over the unit square through the view's projection.
in vec3 a_position;
in vec2 a_texcoord0;

uniform mat4 u_viewProj;

out vec2 v_texcoord0;

void main()
{
    gl_Position = u_viewProj * vec4(a_position, 1.0);
    v_texcoord0 = a_texcoord0;
}
