#version 330 core
in vec2 v_texcoord0;
out vec4 o_color;
// Doubles the image with a 9-tap tent filter; the result is added onto the larger level.
uniform sampler2D s_tex;
uniform vec4 u_pixelSize; // 1 / source width, 1 / source height
uniform vec4 u_intensity;

void main()
{
    vec2 d = u_pixelSize.xy;
    vec4 sum = texture(s_tex, v_texcoord0) * 4.0;
    sum += (texture(s_tex, v_texcoord0 + vec2(-d.x, 0.0)) + texture(s_tex, v_texcoord0 + vec2(d.x, 0.0)) +
            texture(s_tex, v_texcoord0 + vec2(0.0, -d.y)) + texture(s_tex, v_texcoord0 + vec2(0.0, d.y))) * 2.0;
    sum += texture(s_tex, v_texcoord0 + vec2(-d.x, -d.y)) + texture(s_tex, v_texcoord0 + vec2(d.x, -d.y)) +
           texture(s_tex, v_texcoord0 + vec2(-d.x, d.y)) + texture(s_tex, v_texcoord0 + vec2(d.x, d.y));
    o_color = vec4(sum.rgb / 16.0, 1.0);
}
