// The character core: the one global that the page's plain core script defines.
import { parseRig, RIG_SIGNATURE, RIG_VERSION } from './rig-format';
import { RigModel } from './rig-model';

export const characterCore = {
  signature: RIG_SIGNATURE,
  version: RIG_VERSION,
  parseRig,
  RigModel,
};

export type CharacterCore = typeof characterCore;
export type { Rig, RigResult } from './rig-format';
export type { RigModel } from './rig-model';
