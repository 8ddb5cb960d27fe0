#version 330 core
in vec2 v_texcoord0;
out vec4 o_color;
// A lens bulging (or, with a negative strength, pinching) around the centre of the clip rectangle.
uniform sampler2D s_tex;
uniform vec4 u_sphere;       // d, strength * d, 4 W^2 / r^2, 4 H^2 / r^2
uniform vec4 u_sphereCenter; // centre u, v

void main()
{
    vec2 delta = v_texcoord0 - u_sphereCenter.xy;
    // Squared distance from the centre relative to the rectangle's half diagonal.
    float r2 = delta.x * delta.x * u_sphere.z + delta.y * delta.y * u_sphere.w;
    vec2 uv = v_texcoord0;
    if (r2 < 1.0)
    {
        uv = u_sphereCenter.xy + delta * (u_sphere.x + u_sphere.y * r2);
    }
    o_color = texture(s_tex, clamp(uv, vec2(0.0), vec2(1.0)));
}
