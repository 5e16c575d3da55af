// Entry of the plain core script: defines the one global before the application runs.
import { characterCore } from './index';

globalThis.VelkoraCharacterCore = characterCore;
