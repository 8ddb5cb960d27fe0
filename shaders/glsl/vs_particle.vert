#version 330 core
// One instance per particle record: position x, y (world units), rotation (radians), scale; colour.
in vec2 a_position; // corner of the unit quad
in vec4 i_data0;
in vec4 i_data1;

uniform vec4 u_resolutionScale; // window width, height in units; zoom, zoom
uniform vec4 u_originRotation;  // origin x, y (pan and offset); 0; 1
uniform vec4 u_textureSize;     // the emitter texture's width, height and their reciprocals

out vec2 v_texcoord0;
out vec4 v_color0;

void main()
{
    vec2 p = (a_position - 0.5) * u_textureSize.xy * i_data0.w;
    float c = cos(i_data0.z);
    float s = sin(i_data0.z);
    vec2 world = i_data0.xy + vec2(c * p.x - s * p.y, s * p.x + c * p.y);
    vec2 placed = world * u_resolutionScale.zw + u_originRotation.xy;
    gl_Position = vec4(placed / u_resolutionScale.xy * 2.0 - 1.0, 0.0, 1.0);
    // Texture row 0 is the image's top; the quad's top corner has y = 1.
    v_texcoord0 = vec2(a_position.x, 1.0 - a_position.y);
    v_color0 = i_data1;
}
