#version 330 core
// Pixel art scaled by fractional amounts: sharp texels with one screen pixel of blending at their
// edges, instead of plain bilinear blur.
in vec2 v_texcoord0;
in vec4 v_color0;

uniform sampler2D s_texColor;
uniform vec4 u_tintColor;
uniform vec4 u_textureSize; // width, height, 1 / width, 1 / height

out vec4 o_color;

void main()
{
    vec2 texel = v_texcoord0 * u_textureSize.xy;
    vec2 seam = floor(texel + 0.5);
    vec2 footprint = max(fwidth(texel), vec2(1e-5));
    texel = seam + clamp((texel - seam) / footprint, -0.5, 0.5);
    vec2 uv = u_textureSize.x > 0.0 ? texel * u_textureSize.zw : v_texcoord0;
    o_color = texture(s_texColor, uv) * v_color0 * u_tintColor;
}
