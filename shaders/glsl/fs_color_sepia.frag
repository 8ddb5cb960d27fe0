#version 330 core
in vec2 v_texcoord0;
out vec4 o_color;
uniform sampler2D s_tex;

void main()
{
    vec4 c = texture(s_tex, v_texcoord0);
    vec3 sepia = vec3(dot(c.rgb, vec3(0.393, 0.769, 0.189)), dot(c.rgb, vec3(0.349, 0.686, 0.168)),
                      dot(c.rgb, vec3(0.272, 0.534, 0.131)));
    o_color = vec4(min(sepia, vec3(1.0)), c.a);
}
