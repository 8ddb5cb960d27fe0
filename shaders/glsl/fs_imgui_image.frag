#version 330 core
// One mip level of an image (x of u_imageLodEnabled), opaque when y is 1; the image's own alpha and the
// vertex colour are ignored.
in vec2 v_texcoord0;

uniform sampler2D s_tex;
uniform vec4 u_imageLodEnabled;

out vec4 o_color;

void main()
{
    vec3 color = textureLod(s_tex, v_texcoord0, u_imageLodEnabled.x).rgb;
    o_color = vec4(color, 0.2 + 0.8 * u_imageLodEnabled.y);
}
