#version 330 core
in vec2 v_texcoord0;
out vec4 o_color;
// Coloured noise that changes with time; alpha is the effect's alpha (the blend mode decides the rest).
uniform vec4 u_alpha; // alpha
uniform vec4 u_time;  // time, width, height

float Hash(vec2 p)
{
    p = fract(p * vec2(443.897, 441.423));
    p += dot(p, p.yx + 19.19);
    return fract((p.x + p.y) * p.x);
}

void main()
{
    vec2 cell = floor(v_texcoord0 * u_time.yz) + fract(u_time.x) * 97.0;
    o_color = vec4(Hash(cell), Hash(cell + 31.7), Hash(cell + 63.1), u_alpha.x);
}
