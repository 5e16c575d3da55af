// What tells one character from another: palette, face, eyes, brows, mouth, hair, ears, tail,
// outfit, accessory and a temperament that shapes the idle and tap motions.
export type EarKind = 'fox' | 'cat' | 'dog' | 'bunny' | 'round' | 'none';
export type TailKind = 'fox' | 'cat' | 'none';
export type FaceKind = 'round' | 'oval' | 'heart' | 'soft' | 'narrow';
export type EyeKind = 'round' | 'almond' | 'droopy' | 'sharp' | 'sleepy' | 'wide';
export type IrisKind = 'sparkle' | 'ring' | 'star' | 'slit' | 'dot' | 'layered';
export type LashKind = 'heavy' | 'flick' | 'light' | 'lower' | 'square';
export type BrowKind = 'arched' | 'straight' | 'thick' | 'short' | 'angled' | 'thin';
export type MouthKind = 'cat' | 'smile' | 'flat' | 'small' | 'smirk' | 'pout';
export type FringeKind = 'swept' | 'blunt' | 'parted' | 'spiky' | 'wispy' | 'curtain' | 'choppy';
export type HairKind = 'long' | 'bob' | 'short' | 'braid' | 'hime' | 'spiky' | 'buns' | 'ponytail' | 'wavy' | 'twin';
export type OutfitKind = 'sailor' | 'hoodie' | 'blazer' | 'cardigan' | 'kimono' | 'jacket' | 'pinafore' | 'sweater' | 'vest';
export type Accessory = 'flower' | 'bow' | 'clip' | 'glasses' | 'horns' | 'star' | 'headphones' | 'kanzashi' | 'none';
export type Temperament = 'cheerful' | 'lively' | 'cool' | 'gentle' | 'elegant' | 'playful' | 'grumpy' | 'drowsy' | 'studious' | 'mischief';

export interface Look {
  hair: string;
  hairShadow: string;
  hairLight: string;
  hairLine: string;
  hairKind: HairKind;
  fringe: FringeKind;
  ears: EarKind;
  earInner: string;
  tail: TailKind;
  tailTip: string;
  skin: string;
  skinShadow: string;
  skinLine: string;
  blush: string;
  face: FaceKind;
  eyes: EyeKind;
  eyeSize: number; // 1 is PinkFox's
  iris: IrisKind;
  lashes: LashKind;
  irisTop: string;
  irisBottom: string;
  lash: string;
  brows: BrowKind;
  mouth: MouthKind;
  outfit: string;
  outfitShadow: string;
  outfitLine: string;
  outfitKind: OutfitKind;
  longSleeves: boolean;
  collar: string;
  ribbon: string;
  accessory: Accessory;
  accessoryColor: string;
  temperament: Temperament;
  fang: boolean; // a small tooth showing at the corner of the mouth
  ahoge: boolean; // one strand standing up from the crown
  bell: boolean; // a choker with a bell
  freckles: boolean;
}

export const PINK_FOX: Look = {
  hair: '#f7a3c4',
  hairShadow: '#d9709e',
  hairLight: '#ffe0ec',
  hairLine: '#9c4470',
  hairKind: 'long',
  fringe: 'swept',
  ears: 'fox',
  earInner: '#fff4ec',
  tail: 'fox',
  tailTip: '#fffaf6',
  skin: '#fff1ea',
  skinShadow: '#f4c9c0',
  skinLine: '#c98878',
  blush: '#ff7fa6',
  face: 'round',
  eyes: 'round',
  eyeSize: 1.08,
  iris: 'sparkle',
  lashes: 'heavy',
  irisTop: '#8f3412',
  irisBottom: '#ffc54d',
  lash: '#5a2238',
  brows: 'arched',
  mouth: 'cat',
  outfit: '#fdfaff',
  outfitShadow: '#e6d9ee',
  outfitLine: '#8c6f9a',
  outfitKind: 'sailor',
  longSleeves: false,
  collar: '#f06b9b',
  ribbon: '#e23d74',
  accessory: 'flower',
  accessoryColor: '#fff27a',
  temperament: 'cheerful',
  fang: true,
  ahoge: true,
  bell: true,
  freckles: false,
};
