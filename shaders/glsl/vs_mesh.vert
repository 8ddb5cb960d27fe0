#version 330 core
// Places a mesh of the engine's vertex array: local position scaled, rotated clockwise by degrees and
// moved to its origin, in window units with (0, 0) at the bottom-left corner.
in vec2 a_position;
in vec2 a_texcoord0;
in vec4 a_color0;

uniform vec4 u_resolutionScale; // window width, height in units; scale x, y
uniform vec4 u_originRotation;  // origin x, y; rotation in degrees; 1
uniform vec4 u_uvOffsetScale;   // texture offset u, v; scale u, v

out vec2 v_texcoord0;
out vec4 v_color0;

void main()
{
    vec2 p = a_position * u_resolutionScale.zw;
    float angle = radians(u_originRotation.z);
    float c = cos(angle);
    float s = sin(angle);
    vec2 placed = vec2(c * p.x + s * p.y, -s * p.x + c * p.y) + u_originRotation.xy;
    gl_Position = vec4(placed / u_resolutionScale.xy * 2.0 - 1.0, 0.0, 1.0);
    v_texcoord0 = a_texcoord0 * u_uvOffsetScale.zw + u_uvOffsetScale.xy;
    v_color0 = a_color0;
}
