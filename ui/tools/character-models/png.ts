// A PNG encoder for 8-bit RGBA images: the smallest thing that writes valid files, using
// Node's zlib for the compression.
import { deflateSync } from 'node:zlib';

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes: Uint8Array): number {
  let crc = 0xffffffff;
  for (const byte of bytes) crc = CRC_TABLE[(crc ^ byte) & 0xff]! ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Uint8Array): Buffer {
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  body.copy(out, 4);
  out.writeUInt32BE(crc32(body), 8 + data.length);
  return out;
}

function paeth(a: number, b: number, c: number): number {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

export function encodePng(width: number, height: number, rgba: Uint8Array): Buffer {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bits per channel
  header[9] = 6; // RGBA
  // Each row gets the filter whose output has the smallest sum of magnitudes (the usual
  // heuristic): "left" suits flat art, "up" and Paeth suit the vertical gradients of shading.
  const stride = width * 4;
  const rows = Buffer.alloc((stride + 1) * height);
  const candidates = [1, 2, 4].map((type) => ({ type, bytes: new Uint8Array(stride) }));
  for (let y = 0; y < height; y += 1) {
    const row = y * stride;
    let best = candidates[0]!;
    let bestCost = Infinity;
    for (const candidate of candidates) {
      let cost = 0;
      for (let i = 0; i < stride; i += 1) {
        const value = rgba[row + i]!;
        const left = i >= 4 ? rgba[row + i - 4]! : 0;
        const up = y > 0 ? rgba[row - stride + i]! : 0;
        const upLeft = y > 0 && i >= 4 ? rgba[row - stride + i - 4]! : 0;
        const predicted = candidate.type === 1 ? left : candidate.type === 2 ? up : paeth(left, up, upLeft);
        const out = (value - predicted) & 0xff;
        candidate.bytes[i] = out;
        cost += out < 128 ? out : 256 - out;
      }
      if (cost < bestCost) {
        bestCost = cost;
        best = candidate;
      }
    }
    const at = y * (stride + 1);
    rows[at] = best.type;
    rows.set(best.bytes, at + 1);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows, { level: 9 })),
    chunk('IEND', new Uint8Array(0)),
  ]);
}
