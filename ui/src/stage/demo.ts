// The bare character page: one model from the catalogue (?model=Label), and a handle on the
// stage for tools that pose the character and measure it.
import { createApp, h } from 'vue';
import { MODEL_CATALOGUE } from '../app/modelCatalogue';
import { LAppLive2DManager } from './LAppLive2DManager';
import Live2D from './Live2DCanvas.vue';

const label = new URLSearchParams(window.location.search).get('model') ?? 'PinkFox';
const entry = MODEL_CATALOGUE.find((option) => option.label === label);
const dir = entry?.model_path ?? `./models/${label}/`;
const name = entry?.model_name ?? `${label}.model3.json`;

declare global {
  var characterStage: { manager: () => LAppLive2DManager; ready: Promise<void> } | undefined;
}

let markReady: () => void = () => undefined;
globalThis.characterStage = { manager: () => LAppLive2DManager.getInstance(), ready: new Promise((resolve) => (markReady = resolve)) };

createApp({
  render: () =>
    h(Live2D, {
      modelDir: dir,
      modelName: name,
      // Tools pose the character and measure it: it never dozes off under them.
      sleepDelayMs: null,
      onModelStateChange: (_model: unknown, state: number) => {
        if (state === 22) markReady();
      },
    }),
}).mount('#app');
