// Shaders of the model renderer. Textures hold premultiplied colour. A clipped drawable keeps
// only what lies over its masks, read from the mask texture at the same screen place; it has a
// program of its own, because the CPU renderer samples the mask for every pixel of a shader that
// merely branches around it.
export const RIG_VERTEX_SHADER = `#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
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
uniform float u_opacity;
out vec4 color;
void main() {
  color = texture(u_texture, v_uv) * u_opacity;
}`;

export const RIG_CLIPPED_FRAGMENT_SHADER = `#version 300 es
precision mediump float;
in vec2 v_uv;
uniform sampler2D u_texture;
uniform sampler2D u_mask;
uniform float u_opacity;
uniform vec2 u_viewport;
out vec4 color;
void main() {
  color = texture(u_texture, v_uv) * u_opacity * texture(u_mask, gl_FragCoord.xy / u_viewport).a;
}`;
