import { describe, expect, it } from 'vitest';
import { decodeWav, LAppWavLevelMeter } from './LAppWavLevelMeter';

interface WavOptions {
  format?: number;
  bits?: number;
  channels?: number;
  rate?: number;
  extraChunk?: { tag: string; size: number };
  formatExtra?: number;
  data: number[]; // raw sample bytes
}

function wav({ format = 1, bits = 16, channels = 1, rate = 8, extraChunk, formatExtra = 0, data }: WavOptions): ArrayBuffer {
  const parts: number[] = [];
  const tag = (text: string): void => void parts.push(...[...text].map((c) => c.charCodeAt(0)));
  const u32 = (n: number): void => void parts.push(n & 255, (n >> 8) & 255, (n >> 16) & 255, (n >>> 24) & 255);
  const u16 = (n: number): void => void parts.push(n & 255, (n >> 8) & 255);
  tag('RIFF');
  u32(0);
  tag('WAVE');
  tag('fmt ');
  u32(16 + formatExtra);
  u16(format);
  u16(channels);
  u32(rate);
  u32(rate * channels * (bits / 8));
  u16(channels * (bits / 8));
  u16(bits);
  for (let i = 0; i < formatExtra; i += 1) parts.push(0);
  if (extraChunk) {
    tag(extraChunk.tag);
    u32(extraChunk.size);
    for (let i = 0; i < extraChunk.size + (extraChunk.size % 2); i += 1) parts.push(0x7f);
  }
  tag('data');
  u32(data.length);
  parts.push(...data);
  return new Uint8Array(parts).buffer;
}

describe('LAppWavLevelMeter', () => {
  describe('decodeWav', () => {
    it.each([
      ['8-bit, 0x80 is silence and 0xff near full scale', 8, [0x80, 0xff], [0, 127 / 128]],
      ['16-bit little-endian', 16, [0x00, 0x40, 0x00, 0xc0], [0.5, -0.5]],
      ['24-bit little-endian', 24, [0x00, 0x00, 0x40, 0x00, 0x00, 0xc0], [0.5, -0.5]],
    ])('%s', (_name, bits, data, expected) => {
      const decoded = decodeWav(wav({ bits, data }));
      expect(decoded.ok).toBe(true);
      if (!decoded.ok) return;
      expect(decoded.wav.samplesPerChannel).toBe(expected.length);
      expected.forEach((value, i) => expect(decoded.wav.channels[0]![i]).toBeCloseTo(value, 4));
    });

    it('skips chunks before "data", odd sizes padded, and format bytes beyond 16', () => {
      const decoded = decodeWav(wav({ formatExtra: 2, extraChunk: { tag: 'LIST', size: 3 }, data: [0x00, 0x40] }));
      expect(decoded.ok && decoded.wav.channels[0]![0]).toBeCloseTo(0.5, 4);
    });

    it('splits interleaved channels', () => {
      const decoded = decodeWav(wav({ channels: 2, data: [0x00, 0x40, 0x00, 0xc0] }));
      expect(decoded.ok && [decoded.wav.channels[0]![0], decoded.wav.channels[1]![0]]).toEqual([0.5, -0.5]);
    });

    it.each([
      ['a file shorter than 4 bytes', new Uint8Array([0x52, 0x49]).buffer, 'too short'],
      ['a format code other than 1', wav({ format: 3, data: [0, 0] }), 'File is not linear PCM.'],
      ['no RIFF signature', new TextEncoder().encode('RIFX....WAVEfmt ').buffer, 'RIFF'],
      ['no data chunk', wav({ data: [] }).slice(0, 44 - 8), 'data'],
      ['a header cut short', wav({ data: [] }).slice(0, 20), 'cut short'],
    ])('refuses %s', (_name, buffer, message) => {
      const decoded = decodeWav(buffer as ArrayBuffer);
      expect(decoded.ok).toBe(false);
      if (!decoded.ok) expect(decoded.error).toContain(message);
    });
  });

  describe('update', () => {
    it('gives the loudness of the samples played since the last update, then keeps it, then 0', async () => {
      // 8 samples per second: half a second is four samples.
      const data = [0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00];
      const meter = new LAppWavLevelMeter(() => Promise.resolve(wav({ data })));
      await meter.start('voice.wav');
      expect(meter.update(0.5)).toBe(true);
      expect(meter.getRms()).toBeCloseTo(0.5, 4);
      expect(meter.update(0.01)).toBe(false);
      expect(meter.getRms()).toBeCloseTo(0.5, 4);
      meter.update(0.5);
      expect(meter.getRms()).toBe(0);
      meter.update(0.5);
      expect(meter.getRms()).toBe(0);
    });

    it('stays at 0 after a file that cannot be decoded', async () => {
      const meter = new LAppWavLevelMeter(() => Promise.resolve(wav({ format: 3, data: [0, 0x40] })));
      await meter.start('float.wav');
      meter.update(1);
      expect(meter.getRms()).toBe(0);
    });
  });
});
