#version 330 core
in vec2 v_texcoord0;
out vec4 o_color;
// Red and blue sampled apart from green by their offsets (in texture units).
uniform sampler2D s_tex;
uniform vec4 u_offset; // red offset x, y; blue offset x, y

void main()
{
    vec4 c = texture(s_tex, v_texcoord0);
    float r = texture(s_tex, v_texcoord0 + u_offset.xy).r;
    float b = texture(s_tex, v_texcoord0 + u_offset.zw).b;
    o_color = vec4(r, c.g, b, c.a);
}
