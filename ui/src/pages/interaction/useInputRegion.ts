// Keeps the native side told which parts of the character window are solid, a few times a second
// (not every frame): the drawn character and the elements marked `data-solid` (bubble, menu,
// input), or the whole window while the background picture shows.
import { onBeforeUnmount, onMounted, type Ref } from 'vue';
import { invoke } from '../../shell';
import { LAppDelegate } from '../../stage/LAppDelegate';
import { elementRects, onPage, sameRegion, solidRects, type Rect } from './inputRegion';

const PERIOD_MS = 250;
const CELL_PIXELS = 8;

async function characterRects(): Promise<Rect[]> {
  const frame = await LAppDelegate.getInstance().latestFrameAlpha();
  if (!frame) return [];
  return onPage(solidRects(frame.mask, CELL_PIXELS), frame.box, frame.mask);
}

export function useInputRegion(root: Ref<HTMLElement | null>, wholeWindow: () => boolean): void {
  let timer: number | undefined;
  let sent: Rect[] | null = null;
  let busy = false;

  async function report(): Promise<void> {
    if (busy || document.hidden || !root.value) return;
    busy = true;
    try {
      const region = wholeWindow()
        ? [{ x: 0, y: 0, width: window.innerWidth, height: window.innerHeight }]
        : [...(await characterRects()), ...elementRects(root.value?.querySelectorAll('[data-solid]') ?? [])];
      if (!sameRegion(sent, region)) {
        await invoke<unknown>('set_input_region', { rects: region });
        sent = region;
      }
    } catch (error) {
      console.error('Failed to report the solid region:', error);
    } finally {
      busy = false;
    }
  }

  onMounted(() => {
    timer = window.setInterval(() => void report(), PERIOD_MS);
  });
  onBeforeUnmount(() => window.clearInterval(timer));
}
