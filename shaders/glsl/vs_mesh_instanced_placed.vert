#version 330 core
// vs_mesh_instanced_upright for a run of unrotated records that also share one tint and one texture
// rectangle: those come once, as uniforms, and each record sends only its scale and origin (16 bytes, not
// 64), which a software rasterizer fetches for every vertex. The values and the arithmetic are those of
// vs_mesh_instanced_upright, so the pixels are too.
in vec2 a_position;
in vec2 a_texcoord0;
in vec4 a_color0;
in vec4 i_data0; // scale x, y; origin x, y

uniform vec4 u_resolutionScale; // window width, height in units (the scale is the record's own)
uniform vec4 u_tintColor;
uniform vec4 u_uvOffsetScale; // texture offset u, v; scale u, v

out vec2 v_texcoord0;
out vec4 v_color0;

void main()
{
    vec2 placed = a_position * i_data0.xy + i_data0.zw;
    gl_Position = vec4(placed / u_resolutionScale.xy * 2.0 - 1.0, 0.0, 1.0);
    v_texcoord0 = a_texcoord0 * u_uvOffsetScale.zw + u_uvOffsetScale.xy;
    v_color0 = a_color0 * u_tintColor;
}
