#version 330 core
in vec2 v_texcoord0;
out vec4 o_color;
// Colour control: hue turn (in turns), saturation and value offsets, then brightness and contrast.
uniform sampler2D s_tex;
uniform vec4 u_hsv;                // hue, saturation, value
uniform vec4 u_brightnessContrast; // brightness (added), contrast (1 keeps)

vec3 RgbToHsv(vec3 c)
{
    vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, k.wz), vec4(c.gb, k.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1e-10)), d / (q.x + 1e-10), q.x);
}

vec3 HsvToRgb(vec3 c)
{
    vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}

void main()
{
    vec4 c = texture(s_tex, v_texcoord0);
    vec3 hsv = RgbToHsv(c.rgb);
    hsv.x = fract(hsv.x + u_hsv.x);
    hsv.yz = clamp(hsv.yz + u_hsv.yz, 0.0, 1.0);
    vec3 rgb = HsvToRgb(hsv) + u_brightnessContrast.x;
    rgb = (rgb - 0.5) * u_brightnessContrast.y + 0.5;
    o_color = vec4(clamp(rgb, 0.0, 1.0), c.a);
}
