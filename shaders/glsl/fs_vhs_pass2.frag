#version 330 core
in vec2 v_texcoord0;
out vec4 o_color;
// Screen: optional curvature, scan lines and a (flickering) vignette.
uniform sampler2D s_tex;
uniform vec4 u_pixelSize;  // 1 / width, 1 / height, width, height
uniform vec4 u_time;       // frame (24 per second), seconds
uniform vec4 u_parameters; // vignette, vignette flicker, scan lines, screen distortion (switches are 0 or 1)

void main()
{
    vec2 uv = v_texcoord0;
    if (u_parameters.w > 0.5)
    {
        vec2 centred = uv * 2.0 - 1.0;
        centred *= 1.0 + 0.06 * dot(centred, centred);
        uv = centred * 0.5 + 0.5;
    }
    vec3 c = texture(s_tex, clamp(uv, vec2(0.0), vec2(1.0))).rgb;
    if (u_parameters.z > 0.5)
    {
        c *= 0.85 + 0.15 * sin(uv.y * u_pixelSize.w * 3.14159265);
    }
    if (u_parameters.x > 0.5)
    {
        vec2 centred = uv * 2.0 - 1.0;
        float flicker = 1.0 - u_parameters.y * 0.1 * (0.5 + 0.5 * sin(u_time.y * 37.0));
        c *= clamp(1.0 - 0.35 * dot(centred, centred), 0.0, 1.0) * flicker;
    }
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))))
    {
        c = vec3(0.0);
    }
    o_color = vec4(c, 1.0);
}
