#version 330 core
in vec2 v_texcoord0;
out vec4 o_color;
// Tape: rows jitter sideways by the tracking error, colour bleeds horizontally and noise is added.
uniform sampler2D s_tex;
uniform vec4 u_pixelSize;  // 1 / width, 1 / height, width, height
uniform vec4 u_time;       // frame (24 per second), seconds
uniform vec4 u_parameters; // noise boost, tracking error

float Hash(vec2 p)
{
    p = fract(p * vec2(443.897, 441.423));
    p += dot(p, p.yx + 19.19);
    return fract((p.x + p.y) * p.x);
}

void main()
{
    float row = floor(v_texcoord0.y * u_pixelSize.w);
    float jitter = (Hash(vec2(row, u_time.x)) - 0.5) * u_parameters.y * 0.02;
    vec2 uv = v_texcoord0 + vec2(jitter, 0.0);
    vec3 c = texture(s_tex, uv).rgb * 0.5;
    c += texture(s_tex, uv - vec2(u_pixelSize.x * 2.0, 0.0)).rgb * 0.25;
    c += texture(s_tex, uv + vec2(u_pixelSize.x * 2.0, 0.0)).rgb * 0.25;
    float grain = (Hash(floor(v_texcoord0 * u_pixelSize.zw) + u_time.x) - 0.5) * (0.05 + u_parameters.x * 0.2);
    o_color = vec4(clamp(c + grain, 0.0, 1.0), 1.0);
}
