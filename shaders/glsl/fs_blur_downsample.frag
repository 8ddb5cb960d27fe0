#version 330 core
in vec2 v_texcoord0;
out vec4 o_color;
// Dual-filter blur, down step: the centre and four diagonal taps spread by the amount.
uniform sampler2D s_tex;
uniform vec4 u_pixelSize; // 1 / source width, 1 / source height
uniform vec4 u_amount;

void main()
{
    vec2 d = u_pixelSize.xy * u_amount.x;
    vec4 sum = texture(s_tex, v_texcoord0) * 4.0;
    sum += texture(s_tex, v_texcoord0 + vec2(-d.x, -d.y)) + texture(s_tex, v_texcoord0 + vec2(d.x, -d.y));
    sum += texture(s_tex, v_texcoord0 + vec2(-d.x, d.y)) + texture(s_tex, v_texcoord0 + vec2(d.x, d.y));
    o_color = sum / 8.0;
}
