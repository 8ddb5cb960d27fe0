#version 330 core
// vs_mesh_instanced for a run of records none of which is rotated (rotation exactly 0): the rotation's
// sine and cosine, most of a software rasterizer's vertex work, are left out. At angle 0 they are exactly
// 0 and 1, so c * p.x + s * p.y is p.x and -s * p.x + c * p.y is p.y: the positions, and the pixels, are
// those of vs_mesh_instanced. The instance data is the same four vectors.
in vec2 a_position;
in vec2 a_texcoord0;
in vec4 a_color0;
in vec4 i_data0; // window width, height in units; scale x, y
in vec4 i_data1; // origin x, y; rotation in degrees (0); 1
in vec4 i_data2; // tint
in vec4 i_data3; // texture offset u, v; scale u, v

out vec2 v_texcoord0;
out vec4 v_color0;

void main()
{
    vec2 placed = a_position * i_data0.zw + i_data1.xy;
    gl_Position = vec4(placed / i_data0.xy * 2.0 - 1.0, 0.0, 1.0);
    v_texcoord0 = a_texcoord0 * i_data3.zw + i_data3.xy;
    v_color0 = a_color0 * i_data2;
}
