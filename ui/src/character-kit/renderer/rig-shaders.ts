// Shaders of the model renderer. Textures hold premultiplied colour; a clipped drawable keeps
// only what lies over its masks, read from the mask texture at the same screen place.
export const RIG_VERTEX_SHADER = `#version 300 es
in vec2 a_position;
in vec2 a_uv;
uniform mat4 u_matrix;
out vec2 v_uv;
void main() {
  gl_Position = u_matrix * vec4(a_position, 0.0, 1.0);
  v_uv = a_uv;
}`;

export const RIG_FRAGMENT_SHADER = `#version 300 es
precision mediump float;
in vec2 v_uv;
uniform sampler2D u_texture;
uniform sampler2D u_mask;
uniform float u_opacity;
uniform bool u_clipped;
uniform vec2 u_viewport;
out vec4 color;
void main() {
  vec4 texel = texture(u_texture, v_uv) * u_opacity;
  if (u_clipped) texel *= texture(u_mask, gl_FragCoord.xy / u_viewport).a;
  color = texel;
}`;
