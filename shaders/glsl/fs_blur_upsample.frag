#version 330 core
in vec2 v_texcoord0;
out vec4 o_color;
// Dual-filter blur, up step: eight taps on a ring spread by the amount.
uniform sampler2D s_tex;
uniform vec4 u_pixelSize; // 1 / source width, 1 / source height
uniform vec4 u_amount;

void main()
{
    vec2 d = u_pixelSize.xy * u_amount.x;
    vec4 sum = texture(s_tex, v_texcoord0 + vec2(-2.0 * d.x, 0.0)) + texture(s_tex, v_texcoord0 + vec2(2.0 * d.x, 0.0));
    sum += texture(s_tex, v_texcoord0 + vec2(0.0, -2.0 * d.y)) + texture(s_tex, v_texcoord0 + vec2(0.0, 2.0 * d.y));
    sum += (texture(s_tex, v_texcoord0 + vec2(-d.x, -d.y)) + texture(s_tex, v_texcoord0 + vec2(d.x, -d.y)) +
            texture(s_tex, v_texcoord0 + vec2(-d.x, d.y)) + texture(s_tex, v_texcoord0 + vec2(d.x, d.y))) * 2.0;
    o_color = sum / 12.0;
}
