#version 330 core
// vs_mesh for a run of records merged into one instanced draw: the four per-record vectors arrive as
// instance data instead of uniforms, and the arithmetic is the same, so the pixels are too.
in vec2 a_position;
in vec2 a_texcoord0;
in vec4 a_color0;
in vec4 i_data0; // window width, height in units; scale x, y
in vec4 i_data1; // origin x, y; rotation in degrees; 1
in vec4 i_data2; // tint
in vec4 i_data3; // texture offset u, v; scale u, v

out vec2 v_texcoord0;
out vec4 v_color0;

void main()
{
    vec2 p = a_position * i_data0.zw;
    float angle = radians(i_data1.z);
    float c = cos(angle);
    float s = sin(angle);
    vec2 placed = vec2(c * p.x + s * p.y, -s * p.x + c * p.y) + i_data1.xy;
    gl_Position = vec4(placed / i_data0.xy * 2.0 - 1.0, 0.0, 1.0);
    v_texcoord0 = a_texcoord0 * i_data3.zw + i_data3.xy;
    // The tint joins the vertex colour here: a fragment shader of one texture times one interpolated
    // colour is one that software rasterizers run on their fast path.
    v_color0 = a_color0 * i_data2;
}
