#version 330 core
// Outline pass 1 of 2, kernel 16: distance along the row to the nearest covered capture pixel.
in vec2 v_texcoord0;

uniform sampler2D s_tex;
uniform vec4 u_outlineParams; // 0, 1 / width, 1 / height

out vec4 o_color;

const int kKernel = 16;

void main()
{
    float best = 128.0;
    for (int i = -kKernel; i <= kKernel; ++i)
    {
        if (texture(s_tex, v_texcoord0 + vec2(float(i) * u_outlineParams.y, 0.0)).a > 0.5)
        {
            best = min(best, abs(float(i)));
        }
    }
    float scaled = best / 128.0 * 255.0;
    o_color = vec4(floor(scaled) / 255.0, fract(scaled), 0.0, 1.0);
}
