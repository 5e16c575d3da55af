// The character core reaches the page as one global, defined by its plain script before the
// application script runs.
import type { CharacterCore } from '../character-core';

declare global {
  var VelkoraCharacterCore: CharacterCore | undefined;
}

export function characterCore(): CharacterCore {
  const core = globalThis.VelkoraCharacterCore;
  if (!core) throw new Error('VelkoraCharacterCore is not loaded: the core script must run before the application');
  return core;
}
