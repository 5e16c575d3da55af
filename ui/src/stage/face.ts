// What the pages may ask of the character's face, whichever model is on the stage.
import { LAppLive2DManager } from './LAppLive2DManager';

const model = () => LAppLive2DManager.getInstance().getModel(0);
let lipSync = true;

export const face = {
  // Shows a mood (one of the companion service's names); after `holdSeconds` it gives way to neutral.
  showMood: (mood: string, holdSeconds?: number) => model()?.showMood(mood, holdSeconds),
  // Lets the face go back to neutral `seconds` from now.
  relaxIn: (seconds: number) => model()?.returnToNeutralIn(seconds),
  // How far the mouth is open with the speech now (0 to 1); shut while lip sync is off.
  setMouth: (opening: number) => model()?.setSpeechLevel(lipSync ? opening : 0),
  // Whether the mouth follows the speech (a character setting).
  setLipSync: (on: boolean) => {
    lipSync = on;
    if (!on) model()?.setSpeechLevel(0);
  },
};
