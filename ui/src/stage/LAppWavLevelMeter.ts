// Turns a motion's WAV sound into a mouth-opening level: the loudness (root mean square) of
// the samples that played since the last frame.
import { loadFile } from './loadFile';

export type WavResult = { ok: true; wav: DecodedWav } | { ok: false; error: string };

export interface DecodedWav {
  channels: Float32Array[];
  channelCount: number;
  bitsPerSample: number;
  samplingRate: number;
  samplesPerChannel: number;
}

const FULL_SCALE = 2147483647;

export function decodeWav(buffer: ArrayBuffer): WavResult {
  const bytes = new DataView(buffer);
  if (buffer.byteLength < 4) return { ok: false, error: 'WAV file is too short' };
  const tag = (at: number): string =>
    at + 4 <= buffer.byteLength ? String.fromCharCode(bytes.getUint8(at), bytes.getUint8(at + 1), bytes.getUint8(at + 2), bytes.getUint8(at + 3)) : '';
  if (tag(0) !== 'RIFF') return { ok: false, error: 'Cannot find Signature "RIFF".' };
  if (tag(8) !== 'WAVE') return { ok: false, error: 'Cannot find Signature "WAVE".' };
  if (tag(12) !== 'fmt ') return { ok: false, error: 'Cannot find Signature "fmt".' };
  if (buffer.byteLength < 36) return { ok: false, error: 'WAV format chunk is cut short' };
  const formatSize = bytes.getUint32(16, true);
  if (bytes.getUint16(20, true) !== 1) return { ok: false, error: 'File is not linear PCM.' };
  const channelCount = bytes.getUint16(22, true);
  const samplingRate = bytes.getUint32(24, true);
  const bitsPerSample = bytes.getUint16(34, true);
  if (channelCount === 0 || bitsPerSample === 0) return { ok: false, error: 'WAV format has no channels or no sample width' };
  let at = 20 + formatSize + (formatSize % 2);
  while (tag(at) !== 'data') {
    if (at + 8 > buffer.byteLength) return { ok: false, error: 'Cannot find Signature "data".' };
    const size = bytes.getUint32(at + 4, true);
    at += 8 + size + (size % 2);
  }
  const dataSize = Math.min(bytes.getUint32(at + 4, true), buffer.byteLength - at - 8);
  const bytesPerSample = bitsPerSample / 8;
  const samplesPerChannel = Math.floor((dataSize * 8) / (bitsPerSample * channelCount));
  const channels = Array.from({ length: channelCount }, () => new Float32Array(samplesPerChannel));
  let offset = at + 8;
  for (let i = 0; i < samplesPerChannel; i += 1) {
    for (let c = 0; c < channelCount; c += 1) {
      channels[c]![i] = readSample(bytes, offset, bitsPerSample) / FULL_SCALE;
      offset += bytesPerSample;
    }
  }
  return { ok: true, wav: { channels, channelCount, bitsPerSample, samplingRate, samplesPerChannel } };
}

// A sample moved into the top of a 32-bit integer.
function readSample(bytes: DataView, at: number, bits: number): number {
  switch (bits) {
    case 8:
      return (bytes.getUint8(at) - 128) << 24;
    case 16:
      return bytes.getInt16(at, true) << 16;
    case 24:
      return ((bytes.getUint8(at) | (bytes.getUint8(at + 1) << 8) | (bytes.getInt8(at + 2) << 16)) << 8);
    default:
      return 0;
  }
}

export class LAppWavLevelMeter {
  private wav: DecodedWav | null = null;
  private fileName = '';
  private time = 0;
  private offset = 0;
  private level = 0;

  constructor(private readonly load: (path: string) => Promise<ArrayBuffer | null> = loadFile) {}

  async start(path: string): Promise<void> {
    this.time = 0;
    this.offset = 0;
    this.level = 0;
    this.wav = null;
    this.fileName = path;
    const buffer = await this.load(path);
    if (!buffer || this.fileName !== path) return;
    const decoded = decodeWav(buffer);
    if (!decoded.ok) {
      console.error(`${path}: ${decoded.error}`);
      return;
    }
    this.wav = decoded.wav;
  }

  // Advances by `delta` seconds; true when a level was computed from new samples.
  update(delta: number): boolean {
    const wav = this.wav;
    if (!wav || this.offset >= wav.samplesPerChannel) {
      this.level = 0;
      return false;
    }
    this.time += delta;
    const goal = Math.min(Math.floor(this.time * wav.samplingRate), wav.samplesPerChannel);
    if (goal <= this.offset) return false;
    let sum = 0;
    for (const channel of wav.channels) {
      for (let i = this.offset; i < goal; i += 1) sum += channel[i]! * channel[i]!;
    }
    this.level = Math.sqrt(sum / (wav.channelCount * (goal - this.offset)));
    this.offset = goal;
    return true;
  }

  getRms(): number {
    return this.level;
  }
}
