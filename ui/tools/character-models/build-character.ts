// One character's rig and texture atlas from its look.
import type { Rig } from '../../src/character-core/rig-format.ts';
import { drawBody, drawTail } from './draw-body.ts';
import { drawAccessory, drawEars, earBases } from './draw-ears.ts';
import { drawFace } from './draw-face.ts';
import { bangsShadow, drawBackHair, drawFrontHair } from './draw-hair.ts';
import type { Look } from './look.ts';
import type { RestLayer } from './rest-pose.ts';
import { RigBuilder } from './rig-builder.ts';
import { addDeformers, addParameters, CANVAS } from './skeleton.ts';

export const PARTS = ['PartTail', 'PartHair', 'PartBody', 'PartEars', 'PartFace', 'PartEyesNormal', 'PartEyesSmile', 'PartBrows', 'PartAccessory'];

export function buildCharacter(look: Look, textureScale: number, painted = true): { rig: Rig; png: Buffer; rest: RestLayer[] } {
  const b = new RigBuilder(CANVAS[0], CANVAS[1], textureScale, painted);
  addParameters(b);
  for (const part of PARTS) b.part(part, part === 'PartEyesSmile' ? 0 : 1);
  addDeformers(b, earBases(look));
  drawTail(b, look);
  drawBackHair(b, look);
  drawBody(b, look);
  drawEars(b, look);
  drawFace(b, look, bangsShadow(look));
  drawFrontHair(b, look);
  drawAccessory(b, look);
  return { ...b.build(1024), rest: b.restLayers() };
}
