// PNG files as GL textures, kept by path for as long as the stage lives: switching back to a
// model reuses its textures.
export interface TextureInfo {
  fileName: string;
  width: number;
  height: number;
  id: WebGLTexture;
  img: HTMLImageElement;
  usePremultiply: boolean;
}

export class LAppTextureCache {
  private readonly textures: TextureInfo[] = [];

  constructor(private readonly gl: WebGL2RenderingContext) {}

  // `onFailed` hears of a file that cannot be loaded, so that nobody waits for it forever.
  createTextureFromPngFile(
    fileName: string,
    usePremultiply: boolean,
    onLoaded: (info: TextureInfo) => void,
    onFailed: () => void = () => undefined,
  ): void {
    const cached = this.textures.find((t) => t.fileName === fileName && t.usePremultiply === usePremultiply);
    const img = new Image();
    img.crossOrigin = 'anonymous';
    img.addEventListener('load', () => {
      if (cached) {
        onLoaded(cached);
        return;
      }
      onLoaded(this.upload(fileName, img, usePremultiply));
    });
    img.addEventListener('error', () => {
      console.log(`Failed to load file ${fileName}`);
      onFailed();
    });
    img.src = fileName;
  }

  release(): void {
    for (const texture of this.textures) this.gl.deleteTexture(texture.id);
    this.textures.length = 0;
  }

  private upload(fileName: string, img: HTMLImageElement, usePremultiply: boolean): TextureInfo {
    const gl = this.gl;
    const id = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, id);
    // The renderer picks the mipmap level for the drawn size and filters within it.
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, usePremultiply ? 1 : 0);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, img);
    gl.generateMipmap(gl.TEXTURE_2D);
    gl.bindTexture(gl.TEXTURE_2D, null);
    const info = { fileName, width: img.width, height: img.height, id, img, usePremultiply };
    this.textures.push(info);
    return info;
  }
}
