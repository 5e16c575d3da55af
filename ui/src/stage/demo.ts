// The bare character page: one model from the catalogue (?model=Label), and a handle on the
// stage for tools that pose the character and measure it. It never dozes off under them, unless
// ?sleep=seconds asks it to.
import { createApp, h } from 'vue';
import { MODEL_CATALOGUE } from '../app/modelCatalogue';
import { LAppLive2DManager } from './LAppLive2DManager';
import Live2D from './Live2DCanvas.vue';

const query = new URLSearchParams(window.location.search);
const label = query.get('model') ?? 'PinkFox';
const sleep = Number(query.get('sleep'));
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
      sleepDelayMs: sleep > 0 ? sleep * 1000 : null,
      onModelStateChange: (_model: unknown, state: number) => {
        if (state === 22) markReady();
      },
    }),
}).mount('#app');
