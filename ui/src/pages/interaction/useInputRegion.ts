// Keeps the native side told which parts of the character window are solid, a few times a second
// (not every frame): the drawn character and the elements marked `data-solid` (bubble, menu,
// input), or the whole window while the background picture shows.
import { onBeforeUnmount, onMounted, type Ref } from 'vue';
import { invoke } from '../../shell';
import { LAppDelegate, type FrameAlpha } from '../../stage/LAppDelegate';
import { elementRects, onPage, sameRegion, solidRects, type Rect } from './inputRegion';

const PERIOD_MS = 250;
// Drawn pixels; a cell of the frame's alpha mask spans fewer of its own pixels.
const CELL_PIXELS = 8;

// The drawn character's rectangles, worked out again only when a new frame's alpha was read: the
// stage reads it a few times a second at most, and not at all while nothing moves.
function characterRegion(): () => Promise<Rect[]> {
  let measured: { frame: FrameAlpha; rects: Rect[] } | null = null;
  return async () => {
    const frame = await LAppDelegate.getInstance().latestFrameAlpha();
    if (!frame) return [];
    if (measured?.frame !== frame) measured = { frame, rects: onPage(solidRects(frame.mask, CELL_PIXELS / frame.mask.scale), frame.box, frame.mask) };
    return measured.rects;
  };
}

export function useInputRegion(root: Ref<HTMLElement | null>, wholeWindow: () => boolean): void {
  let timer: number | undefined;
  let sent: Rect[] | null = null;
  let busy = false;
  const characterRects = characterRegion();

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
