// A short giggle, synthesised: voiced syllables (a gliding pitch with a few vowel-like
// harmonics) between short pauses, as 16-bit mono PCM in a WAV file.
const RATE = 16000;

interface Syllable {
  start: number;
  length: number;
  pitch: number;
}

const GIGGLE: Syllable[] = [
  { start: 0.05, length: 0.14, pitch: 420 },
  { start: 0.26, length: 0.13, pitch: 460 },
  { start: 0.46, length: 0.15, pitch: 440 },
  { start: 0.7, length: 0.32, pitch: 380 },
];

export function giggleWav(): Buffer {
  const seconds = 1.2;
  const count = Math.round(seconds * RATE);
  const samples = new Int16Array(count);
  for (const s of GIGGLE) {
    let phase = 0;
    const from = Math.round(s.start * RATE);
    const to = Math.min(count, Math.round((s.start + s.length) * RATE));
    for (let i = from; i < to; i += 1) {
      const t = (i - from) / (to - from);
      const pitch = s.pitch * (1.08 - 0.16 * t);
      phase += (2 * Math.PI * pitch) / RATE;
      const envelope = Math.sin(Math.PI * t) ** 0.7;
      const voice = Math.sin(phase) * 0.6 + Math.sin(phase * 2) * 0.3 + Math.sin(phase * 3) * 0.18 + Math.sin(phase * 5) * 0.06;
      samples[i] = Math.round(voice * envelope * 0.45 * 32767);
    }
  }
  const data = Buffer.from(samples.buffer);
  const header = Buffer.alloc(44);
  header.write('RIFF', 0, 'ascii');
  header.writeUInt32LE(36 + data.length, 4);
  header.write('WAVE', 8, 'ascii');
  header.write('fmt ', 12, 'ascii');
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20); // linear PCM
  header.writeUInt16LE(1, 22); // mono
  header.writeUInt32LE(RATE, 24);
  header.writeUInt32LE(RATE * 2, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write('data', 36, 'ascii');
  header.writeUInt32LE(data.length, 40);
  return Buffer.concat([header, data]);
}
