// The generated characters: where each lives under /models/, its name in the model picker, and
// how it looks. PinkFox, the default, gets the finest texture.
import { PINK_FOX, type Look } from './look.ts';

export interface GeneratedModel {
  folder: string; // under /models/, ending in "/"
  name: string; // the model3.json file's stem
  look: Look;
  textureScale: number;
}

// Shared by the others before their own choices: no fang, strand or bell.
const base: Look = { ...PINK_FOX, fang: false, ahoge: false, bell: false, tail: 'none', ears: 'none', accessory: 'none' };
const warmSkin = { skin: '#ffe9dc', skinShadow: '#efbfa8', skinLine: '#b87a62' };
const paleSkin = { skin: '#fff6f2', skinShadow: '#ecd0cc', skinLine: '#b88c88' };
const tanSkin = { skin: '#f6d3b6', skinShadow: '#dca888', skinLine: '#9c6a4c' };

export const LOOKS: GeneratedModel[] = [
  { folder: 'PinkFox/', name: 'PinkFox', look: PINK_FOX, textureScale: 0.9 },
  {
    // A bear cub in a yellow hoodie: round face, dot eyes, thick short brows, all energy.
    folder: 'Doro/',
    name: 'Doro',
    textureScale: 0.72,
    look: { ...base, ...warmSkin, hair: '#c9875a', hairShadow: '#9c6038', hairLight: '#f0c8a0', hairLine: '#5e331c', hairKind: 'bob', fringe: 'blunt', ears: 'round', earInner: '#f3c9a6',
      face: 'soft', eyes: 'wide', eyeSize: 0.92, iris: 'dot', lashes: 'light', irisTop: '#1f4e2a', irisBottom: '#6fcf86', lash: '#3b2418', brows: 'short', mouth: 'smile', blush: '#ff8a6a',
      outfit: '#ffd95e', outfitShadow: '#e3ae30', outfitLine: '#8a6420', outfitKind: 'hoodie', longSleeves: true, collar: '#ffffff', ribbon: '#3a8fd8', accessory: 'clip', accessoryColor: '#ff6f61', temperament: 'lively', freckles: true, ahoge: true },
  },
  {
    // Cool and quiet: silver short hair, sharp blue eyes, headphones and a navy blazer.
    folder: 'Haru/',
    name: 'Haru',
    textureScale: 0.72,
    look: { ...base, ...paleSkin, hair: '#d9dde8', hairShadow: '#a3abc2', hairLight: '#ffffff', hairLine: '#59617c', hairKind: 'short', fringe: 'swept', tail: 'none',
      face: 'narrow', eyes: 'sharp', eyeSize: 0.95, iris: 'ring', lashes: 'square', irisTop: '#1b3f8f', irisBottom: '#6fc3ff', lash: '#2b2f45', brows: 'straight', mouth: 'flat', blush: '#f49ab0',
      outfit: '#2f3d66', outfitShadow: '#1f2947', outfitLine: '#121730', outfitKind: 'blazer', longSleeves: true, collar: '#ffffff', ribbon: '#c8a040', accessory: 'headphones', accessoryColor: '#e8ecf4', temperament: 'cool' },
  },
  {
    // Gentle: a mint braid over the shoulder, soft droopy eyes, a cardigan over a blouse.
    folder: 'Hiyori/',
    name: 'Hiyori',
    textureScale: 0.72,
    look: { ...base, ...warmSkin, hair: '#8fe0c4', hairShadow: '#56b393', hairLight: '#e0fff4', hairLine: '#2a6f59', hairKind: 'braid', fringe: 'wispy',
      face: 'oval', eyes: 'droopy', eyeSize: 1, iris: 'layered', lashes: 'lower', irisTop: '#7a3410', irisBottom: '#ffae5e', lash: '#2e3b35', brows: 'thin', mouth: 'small', blush: '#ff9a9a',
      outfit: '#f3e6c8', outfitShadow: '#d8c49c', outfitLine: '#7a6a48', outfitKind: 'cardigan', longSleeves: true, collar: '#ffffff', ribbon: '#e86a7a', accessory: 'flower', accessoryColor: '#ffb3c7', temperament: 'gentle' },
  },
  {
    // Elegant: long straight indigo hair cut blunt, rabbit ears, red eyes and a kimono.
    folder: 'Mao/',
    name: 'Mao',
    textureScale: 0.72,
    look: { ...base, ...paleSkin, hair: '#3b3f6b', hairShadow: '#23264a', hairLight: '#8a90d4', hairLine: '#14162b', hairKind: 'hime', fringe: 'blunt', ears: 'bunny', earInner: '#ffc4d6',
      face: 'oval', eyes: 'almond', eyeSize: 0.95, iris: 'layered', lashes: 'flick', irisTop: '#6a0d1e', irisBottom: '#ff5a6e', lash: '#14162b', brows: 'thin', mouth: 'small', blush: '#ff8fa8',
      outfit: '#c8283d', outfitShadow: '#8e1a2c', outfitLine: '#4a0c16', outfitKind: 'kimono', longSleeves: true, collar: '#f6e7c8', ribbon: '#2b2f5a', accessory: 'kanzashi', accessoryColor: '#ffc4d6', temperament: 'elegant' },
  },
  {
    // A puppy who cannot sit still: spiky golden hair, floppy ears, a wagging tail, a grin.
    folder: 'Wanko/',
    name: 'Wanko',
    textureScale: 0.72,
    look: { ...base, ...tanSkin, hair: '#f3c85a', hairShadow: '#cc9632', hairLight: '#fff1c2', hairLine: '#7a5414', hairKind: 'spiky', fringe: 'spiky', ears: 'dog', earInner: '#b07a3a', tail: 'cat', tailTip: '#f3c85a',
      face: 'heart', eyes: 'round', eyeSize: 1, iris: 'star', lashes: 'light', irisTop: '#4a2a10', irisBottom: '#e0a050', lash: '#3d2812', brows: 'thick', mouth: 'cat', blush: '#ff8a70',
      outfit: '#4caf6a', outfitShadow: '#2f8049', outfitLine: '#1c4a2a', outfitKind: 'jacket', longSleeves: false, collar: '#ffffff', ribbon: '#e84a5f', accessory: 'star', accessoryColor: '#ffd84a', temperament: 'playful', fang: true },
  },
  {
    // A grumpy black cat in a pinafore: wavy lavender-black hair, half-lidded gold eyes, a pout.
    folder: 'hijiki/runtime/',
    name: 'hijiki',
    textureScale: 0.72,
    look: { ...base, ...paleSkin, hair: '#4a3d66', hairShadow: '#2c2340', hairLight: '#a898d8', hairLine: '#140f20', hairKind: 'wavy', fringe: 'choppy', ears: 'cat', earInner: '#d8b8f0', tail: 'cat', tailTip: '#4a3d66',
      face: 'heart', eyes: 'sleepy', eyeSize: 1, iris: 'slit', lashes: 'heavy', irisTop: '#8a5a00', irisBottom: '#ffd84a', lash: '#1a1226', brows: 'angled', mouth: 'pout', blush: '#e88ab8',
      outfit: '#2d2240', outfitShadow: '#1a1428', outfitLine: '#0c0814', outfitKind: 'pinafore', longSleeves: false, collar: '#f4f0fa', ribbon: '#b02a4a', accessory: 'bow', accessoryColor: '#b02a4a', temperament: 'grumpy', bell: true },
  },
  {
    // Always half asleep: an orange ponytail, heavy lids and a roll-neck sweater too big for her.
    folder: 'tororo/runtime/',
    name: 'tororo',
    textureScale: 0.72,
    look: { ...base, ...warmSkin, hair: '#f0a060', hairShadow: '#c8743a', hairLight: '#ffe0b8', hairLine: '#6e3812', hairKind: 'ponytail', fringe: 'parted',
      face: 'round', eyes: 'sleepy', eyeSize: 1.05, iris: 'sparkle', lashes: 'light', irisTop: '#0f5a5a', irisBottom: '#5ee0d0', lash: '#3a2414', brows: 'arched', mouth: 'small', blush: '#ff9a7a',
      outfit: '#f2eadc', outfitShadow: '#d2c2a8', outfitLine: '#7a6a4a', outfitKind: 'sweater', longSleeves: true, collar: '#ffffff', ribbon: '#2f8f8f', accessory: 'clip', accessoryColor: '#5ee0d0', temperament: 'drowsy' },
  },
  {
    // The studious one: teal hair in two buns, round glasses, a vest and a bow tie.
    folder: 'miara_pro_en/runtime/',
    name: 'miara_pro_t03',
    textureScale: 0.72,
    look: { ...base, ...paleSkin, hair: '#3fb0b8', hairShadow: '#24808a', hairLight: '#b8f4f8', hairLine: '#104a50', hairKind: 'buns', fringe: 'curtain',
      face: 'oval', eyes: 'almond', eyeSize: 0.9, iris: 'ring', lashes: 'flick', irisTop: '#6a1f5a', irisBottom: '#e88cc8', lash: '#17343a', brows: 'thin', mouth: 'smile', blush: '#f0a0b8',
      outfit: '#5a4a7a', outfitShadow: '#3c3058', outfitLine: '#1e1830', outfitKind: 'vest', longSleeves: true, collar: '#ffffff', ribbon: '#e0504a', accessory: 'glasses', accessoryColor: '#6a4a3a', temperament: 'studious' },
  },
  {
    // A little devil: red twin tails, horns, slit purple eyes, a fang and a black zip jacket.
    folder: 'UG/',
    name: 'ugofficial',
    textureScale: 0.72,
    look: { ...base, ...paleSkin, hair: '#e0504a', hairShadow: '#a82e2a', hairLight: '#ffb0a0', hairLine: '#5e1412', hairKind: 'twin', fringe: 'spiky',
      face: 'heart', eyes: 'sharp', eyeSize: 1.05, iris: 'slit', lashes: 'heavy', irisTop: '#4a1a8a', irisBottom: '#c09cff', lash: '#3a0e0c', brows: 'angled', mouth: 'smirk', blush: '#ff7a8a',
      outfit: '#2a2a30', outfitShadow: '#16161a', outfitLine: '#000000', outfitKind: 'jacket', longSleeves: true, collar: '#e0504a', ribbon: '#ffd24a', accessory: 'horns', accessoryColor: '#d8c8a0', temperament: 'mischief', fang: true },
  },
  {
    // No catalogue entry names this one; it stays small.
    folder: 'jingying1.0/',
    name: 'jingying1.0',
    textureScale: 0.6,
    look: { ...base, hair: '#2b2b33', hairShadow: '#18181e', hairLight: '#6a6a80', hairLine: '#0a0a0e', ears: 'fox', earInner: '#ffffff', tail: 'fox', tailTip: '#ffffff', fringe: 'parted',
      irisTop: '#7a0a0a', irisBottom: '#ff4a3a', lash: '#0a0a0e', outfit: '#ffffff', outfitShadow: '#e4e0ea', outfitLine: '#5a5060', collar: '#c8283d', ribbon: '#c8283d', accessory: 'clip', accessoryColor: '#c8283d' },
  },
];
