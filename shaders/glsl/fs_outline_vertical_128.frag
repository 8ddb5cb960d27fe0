#version 330 core
// Outline pass 2 of 2, kernel 128: the nearest covered capture pixel over the column of row distances.
in vec2 v_texcoord0;

uniform sampler2D s_tex;
uniform vec4 u_outlineParams; // 0, 1 / width, 1 / height

out vec4 o_color;

const int kKernel = 128;

void main()
{
    float best = 128.0;
    for (int i = -kKernel; i <= kKernel; ++i)
    {
        vec4 t = texture(s_tex, v_texcoord0 + vec2(0.0, float(i) * u_outlineParams.z));
        float dx = (t.r * 255.0 + t.g) / 255.0 * 128.0;
        if (dx < 128.0)
        {
            best = min(best, sqrt(dx * dx + float(i * i)));
        }
    }
    float scaled = min(best, 128.0) / 128.0 * 255.0;
    o_color = vec4(floor(scaled) / 255.0, fract(scaled), 0.0, 1.0);
}
