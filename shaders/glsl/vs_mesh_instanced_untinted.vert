#version 330 core
// vs_mesh_instanced_placed for a run whose tint and vertex colours are all exactly white: the colour would
// multiply each texel by 1, so it is left out. A software rasterizer then sets up and interpolates one
// vector fewer for every rectangle and pixel. The placement and texture coordinates are those of
// vs_mesh_instanced_placed, so the pixels are too.
in vec2 a_position;
in vec2 a_texcoord0;
in vec4 i_data0; // scale x, y; origin x, y

uniform vec4 u_resolutionScale; // window width, height in units (the scale is the record's own)
uniform vec4 u_uvOffsetScale;   // texture offset u, v; scale u, v

out vec2 v_texcoord0;

void main()
{
    vec2 placed = a_position * i_data0.xy + i_data0.zw;
    gl_Position = vec4(placed / u_resolutionScale.xy * 2.0 - 1.0, 0.0, 1.0);
    v_texcoord0 = a_texcoord0 * u_uvOffsetScale.zw + u_uvOffsetScale.xy;
}
