// The figure's outline below the head and where it fades out toward the window's bottom edge.
import { curveShape, type Shape } from './shapes.ts';

export const FADE_FROM = 1290;
export const FADE_TO = 1490;

export const TORSO_SHAPE: Shape = curveShape([462, 646], [
  [[430, 672], [370, 680], [320, 694]],
  [[286, 706], [272, 760], [284, 840]],
  [[296, 960], [330, 1060], [346, 1160]],
  [[354, 1260], [330, 1380], [322, 1500]],
  [[440, 1500], [560, 1500], [678, 1500]],
  [[670, 1380], [646, 1260], [654, 1160]],
  [[670, 1060], [704, 960], [716, 840]],
  [[728, 760], [714, 706], [680, 694]],
  [[630, 680], [570, 672], [538, 646]],
  [[520, 636], [480, 636], [462, 646]],
]);
