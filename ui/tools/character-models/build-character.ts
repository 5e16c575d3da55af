// One character's rig and texture atlas from its look.
import type { Rig } from '../../src/character-core/rig-format.ts';
import { drawBody, drawTail } from './draw-body.ts';
import { drawAccessory, drawEars, earBases } from './draw-ears.ts';
import { drawFace } from './draw-face.ts';
import { bangsShadow, drawBackHair, drawFrontHair } from './draw-hair.ts';
import type { Look } from './look.ts';
import { RigBuilder } from './rig-builder.ts';
import { addDeformers, addParameters } from './skeleton.ts';

export const PARTS = ['PartTail', 'PartHair', 'PartBody', 'PartEars', 'PartFace', 'PartEyesNormal', 'PartEyesSmile', 'PartBrows', 'PartAccessory'];

export function buildCharacter(look: Look, textureScale: number): { rig: Rig; png: Buffer } {
  const b = new RigBuilder(1000, textureScale);
  addParameters(b);
  for (const part of PARTS) b.part(part, part === 'PartEyesSmile' ? 0 : 1);
  addDeformers(b, earBases(look));
  drawTail(b, look);
  drawBackHair(b, look);
  drawBody(b, look);
  drawEars(b, look);
  drawFace(b, look, bangsShadow());
  drawFrontHair(b, look);
  drawAccessory(b, look);
  return b.build(1024);
}
