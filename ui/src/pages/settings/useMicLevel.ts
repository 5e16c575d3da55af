// The microphone's level while the voice panel is in view: asked of the companion service a few
// times a second, one question at a time, and not at all while the panel or its window is hidden
// (every question opens the microphone for a moment).
import { computed, onBeforeUnmount, onMounted, ref, watch, type Ref } from 'vue';
import { shownVoiceInput, voiceApi, type ShownVoiceInput, type VoiceProblemAnswer } from '../../app/voiceApi';

export const LEVEL_PAUSE_MS = 250; // between an answer and the next question

// The meter's fill, 0 to 1, for an RMS level: decibels from -60 dB (empty) to 0 dB (full), since
// speech sits far below full scale on a linear meter.
export function meterFill(level: number): number {
  if (!(level > 0)) return 0;
  const decibels = 20 * Math.log10(Math.min(level, 1));
  return Math.max(0, Math.min(1, (decibels + 60) / 60));
}

// `settings`: the panel's input settings as shown, read afresh for every question.
export function useMicLevel(shown: Ref<boolean>, settings: () => ShownVoiceInput) {
  const level = ref(0);
  const problem = ref<VoiceProblemAnswer | null>(null); // why there is no level, as the service said it
  const unreachable = ref(false); // the service did not answer (stopped, or still starting)
  const pageVisible = ref(true);
  const polling = computed(() => shown.value && pageVisible.value);
  let round = 0; // a question from an earlier round of polling is ignored when it answers
  let timer: ReturnType<typeof setTimeout> | undefined;

  async function ask(mine: number): Promise<void> {
    try {
      const answer = await voiceApi.level(shownVoiceInput(settings()));
      if (mine !== round) return;
      level.value = answer.level;
      problem.value = answer.problem ? answer : null;
      unreachable.value = false;
    } catch (error) {
      if (mine !== round) return;
      if (!unreachable.value) console.error('读取麦克风音量失败:', error);
      level.value = 0;
      unreachable.value = true;
    }
    timer = setTimeout(() => void ask(mine), LEVEL_PAUSE_MS);
  }

  function stop(): void {
    round += 1;
    clearTimeout(timer);
    level.value = 0;
  }

  const onVisibility = (): void => {
    pageVisible.value = document.visibilityState !== 'hidden';
  };
  // From mounting on: a panel rendered outside a page (the build renders every panel once for the
  // kit's styles) neither reads the document nor polls.
  onMounted(() => {
    onVisibility();
    document.addEventListener('visibilitychange', onVisibility);
    watch(
      polling,
      (now) => {
        stop();
        if (now) void ask(round);
      },
      { immediate: true },
    );
  });
  onBeforeUnmount(() => {
    document.removeEventListener('visibilitychange', onVisibility);
    stop();
  });

  return { level, fill: computed(() => meterFill(level.value)), problem, unreachable };
}
