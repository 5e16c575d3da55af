// What tells one character from another: palette, hair, ears, tail and an accessory.
export type EarKind = 'fox' | 'cat' | 'dog' | 'bunny' | 'round' | 'none';
export type TailKind = 'fox' | 'cat' | 'none';
export type HairKind = 'long' | 'bob' | 'twin';
export type Accessory = 'flower' | 'bow' | 'clip' | 'glasses' | 'horns' | 'star';

export interface Look {
  hair: string;
  hairShadow: string;
  hairLight: string;
  hairLine: string;
  hairKind: HairKind;
  ears: EarKind;
  earInner: string;
  tail: TailKind;
  tailTip: string;
  skin: string;
  skinShadow: string;
  skinLine: string;
  irisTop: string;
  irisBottom: string;
  lash: string;
  outfit: string;
  outfitShadow: string;
  outfitLine: string;
  collar: string;
  ribbon: string;
  accessory: Accessory;
  accessoryColor: string;
  fang: boolean; // a small tooth showing at the corner of the mouth
  ahoge: boolean; // one strand standing up from the crown
  bell: boolean; // a choker with a bell
}

const skin = { skin: '#fff0e8', skinShadow: '#f6cfc4', skinLine: '#c98878' };

export const PINK_FOX: Look = {
  hair: '#f7a3c4',
  hairShadow: '#e27aa6',
  hairLight: '#ffd3e4',
  hairLine: '#a24a73',
  hairKind: 'long',
  ears: 'fox',
  earInner: '#fff4ec',
  tail: 'fox',
  tailTip: '#fffaf6',
  ...skin,
  irisTop: '#9a3f12',
  irisBottom: '#ffc54d',
  lash: '#5a2238',
  outfit: '#fdfbff',
  outfitShadow: '#e3def0',
  outfitLine: '#8c7fa8',
  collar: '#f06b9b',
  ribbon: '#e23d74',
  accessory: 'flower',
  accessoryColor: '#fff27a',
  fang: true,
  ahoge: true,
  bell: true,
};
