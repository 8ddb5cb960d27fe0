#version 330 core
// Composites a group's outline and drop shadow from the distance image of the two outline passes
// (distance to the group in capture pixels, up to 128, in red and green). The group's own meshes are
// drawn over it afterwards.
in vec2 v_texcoord0;
in vec4 v_color0;

uniform sampler2D s_texColor;
uniform vec4 u_tintColor;     // outline colour (alpha 0 for no outline)
uniform vec4 u_outlineParams; // outline width in capture pixels, 1 / width, 1 / height
uniform vec4 u_shadowColor;
uniform vec4 u_shadowParams;  // shadow offset u, v; softness in capture pixels

out vec4 o_color;

float Distance(vec2 uv)
{
    vec4 t = texture(s_texColor, uv);
    return (t.r * 255.0 + t.g) / 255.0 * 128.0;
}

void main()
{
    float width = u_outlineParams.x;
    float outline = width > 0.0 ? 1.0 - smoothstep(width - 0.5, width + 0.5, Distance(v_texcoord0)) : 0.0;
    float shadow = 1.0 - smoothstep(0.0, max(u_shadowParams.z, 1.0), Distance(v_texcoord0 - u_shadowParams.xy));
    vec4 front = vec4(u_tintColor.rgb, u_tintColor.a * outline);
    vec4 back = vec4(u_shadowColor.rgb, u_shadowColor.a * shadow);
    float alpha = front.a + back.a * (1.0 - front.a);
    vec3 rgb = alpha > 0.0 ? (front.rgb * front.a + back.rgb * back.a * (1.0 - front.a)) / alpha : vec3(0.0);
    o_color = vec4(rgb, alpha);
}
