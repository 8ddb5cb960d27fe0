#version 330 core
in vec2 v_texcoord0;
out vec4 o_color;
// The image plus its bright, blurred light.
uniform sampler2D s_albedo;
uniform sampler2D s_light;
uniform vec4 u_pixelSize;
uniform vec4 u_intensity;

void main()
{
    vec4 albedo = texture(s_albedo, v_texcoord0);
    vec3 light = texture(s_light, v_texcoord0).rgb;
    o_color = vec4(albedo.rgb + light * u_intensity.x, albedo.a);
}
