#version 330 core
in vec2 v_texcoord0;
out vec4 o_color;
// Halves the image with a 4-tap box filter; the first step keeps only what is brighter than the threshold.
uniform sampler2D s_tex;
uniform vec4 u_pixelSize; // 1 / source width, 1 / source height
uniform vec4 u_threshold; // threshold (0 in later steps)

void main()
{
    vec2 d = u_pixelSize.xy * 0.5;
    vec4 c = 0.25 * (texture(s_tex, v_texcoord0 + vec2(-d.x, -d.y)) + texture(s_tex, v_texcoord0 + vec2(d.x, -d.y)) +
                     texture(s_tex, v_texcoord0 + vec2(-d.x, d.y)) + texture(s_tex, v_texcoord0 + vec2(d.x, d.y)));
    float brightness = max(c.r, max(c.g, c.b));
    float keep = u_threshold.x > 0.0 ? max(brightness - u_threshold.x, 0.0) / max(brightness, 1e-4) : 1.0;
    o_color = vec4(c.rgb * keep, 1.0);
}
