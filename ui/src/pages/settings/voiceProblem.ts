// Why the microphone or recognition cannot be used, in the page's language: the service's reasons
// this page knows by their code, anything else in the service's own words.
import type { VoiceProblemAnswer } from '../../app/voiceApi';

const KNOWN = ['no_pyaudio', 'no_microphone', 'microphone_unopenable', 'recognition_unavailable'];

type Translate = (key: string, values: Record<string, unknown>) => string;

export function problemText(answer: VoiceProblemAnswer, t: Translate): string | null {
  const code = answer.problem_code;
  if (!answer.problem || !code || !KNOWN.includes(code)) return answer.problem;
  return t(`voice.problems.${code}`, { detail: answer.problem_detail ?? '' });
}
