// Compiling and linking a GL program; a failure comes back with GL's info log, and nothing
// is left behind.
export type ProgramResult = { ok: true; program: WebGLProgram } | { ok: false; error: string };

function compile(gl: WebGL2RenderingContext, type: number, source: string): { shader: WebGLShader } | { error: string } {
  const shader = gl.createShader(type);
  if (!shader) return { error: 'createShader failed' };
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  if (gl.getShaderParameter(shader, gl.COMPILE_STATUS)) return { shader };
  const log = gl.getShaderInfoLog(shader) ?? '';
  gl.deleteShader(shader);
  return { error: `${type === gl.VERTEX_SHADER ? 'vertex' : 'fragment'} shader: ${log}` };
}

export function createProgram(gl: WebGL2RenderingContext, vertexSource: string, fragmentSource: string): ProgramResult {
  const vertex = compile(gl, gl.VERTEX_SHADER, vertexSource);
  if ('error' in vertex) return { ok: false, error: vertex.error };
  const fragment = compile(gl, gl.FRAGMENT_SHADER, fragmentSource);
  if ('error' in fragment) {
    gl.deleteShader(vertex.shader);
    return { ok: false, error: fragment.error };
  }
  const program = gl.createProgram();
  gl.attachShader(program, vertex.shader);
  gl.attachShader(program, fragment.shader);
  gl.linkProgram(program);
  // Once linked, the program keeps what it needs; the shaders can go either way.
  gl.deleteShader(vertex.shader);
  gl.deleteShader(fragment.shader);
  if (gl.getProgramParameter(program, gl.LINK_STATUS)) return { ok: true, program };
  const log = gl.getProgramInfoLog(program) ?? '';
  gl.deleteProgram(program);
  return { ok: false, error: `link: ${log}` };
}
