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
    // Two incommensurate fractions of the time, so that no whole-second step repeats the pattern.
    vec2 seed = vec2(fract(u_time.x * 0.618034), fract(u_time.x * 0.1)) * 97.0;
    vec2 cell = floor(v_texcoord0 * u_time.yz) + seed;
    o_color = vec4(Hash(cell), Hash(cell + 31.7), Hash(cell + 63.1), u_alpha.x);
}
