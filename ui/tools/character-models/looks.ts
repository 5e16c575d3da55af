// The generated characters: where each lives under /models/ and how it looks. PinkFox, the
// default, gets the finest texture.
import { PINK_FOX, type Look } from './look.ts';

export interface GeneratedModel {
  folder: string; // under /models/, ending in "/"
  name: string; // the model3.json file's stem
  look: Look;
  textureScale: number;
}

// The others start from PinkFox's proportions without her fang, strand and bell.
const base: Look = { ...PINK_FOX, fang: false, ahoge: false, bell: false };

export const LOOKS: GeneratedModel[] = [
  { folder: 'PinkFox/', name: 'PinkFox', look: PINK_FOX, textureScale: 1 },
  {
    folder: 'Doro/',
    name: 'Doro',
    textureScale: 0.8,
    look: { ...base, hair: '#c9875a', hairShadow: '#a4653d', hairLight: '#ecc09a', hairLine: '#6b3b22', hairKind: 'bob', ears: 'dog', earInner: '#e6b08a', tail: 'none',
      irisTop: '#1f5e3a', irisBottom: '#7fd69a', lash: '#3b2418', outfit: '#ffd95e', outfitShadow: '#e8b93a', outfitLine: '#8a6420', collar: '#ffffff', ribbon: '#3a8fd8', accessory: 'clip', accessoryColor: '#ff6f61', ahoge: true },
  },
  {
    folder: 'Haru/',
    name: 'Haru',
    textureScale: 0.8,
    look: { ...base, hair: '#d9dde8', hairShadow: '#a9b0c4', hairLight: '#ffffff', hairLine: '#5d6580', hairKind: 'bob', ears: 'cat', earInner: '#ffd6e0', tail: 'cat', tailTip: '#d9dde8',
      irisTop: '#1b3f8f', irisBottom: '#6fc3ff', lash: '#2b2f45', outfit: '#2f3d66', outfitShadow: '#222c4d', outfitLine: '#141a30', collar: '#ffffff', ribbon: '#ffcc33', accessory: 'star', accessoryColor: '#ffd84d' },
  },
  {
    folder: 'Hiyori/',
    name: 'Hiyori',
    textureScale: 0.8,
    look: { ...base, hair: '#8fe0c4', hairShadow: '#5cbf9f', hairLight: '#d3fff0', hairLine: '#2f7a62', hairKind: 'twin', ears: 'none', tail: 'none',
      irisTop: '#a3400f', irisBottom: '#ffa24d', lash: '#2e3b35', outfit: '#ffffff', outfitShadow: '#dfeee8', outfitLine: '#6a8f82', collar: '#5cbf9f', ribbon: '#ff7f7f', accessory: 'flower', accessoryColor: '#ffb3c7' },
  },
  {
    folder: 'Mao/',
    name: 'Mao',
    textureScale: 0.8,
    look: { ...base, hair: '#3b3f6b', hairShadow: '#262947', hairLight: '#7a80c4', hairLine: '#14162b', ears: 'bunny', earInner: '#ffc4d6', tail: 'none',
      irisTop: '#7a0d1e', irisBottom: '#ff5a6e', lash: '#14162b', outfit: '#f6f2ee', outfitShadow: '#d8d0c8', outfitLine: '#6b5f57', collar: '#c8283d', ribbon: '#c8283d', accessory: 'bow', accessoryColor: '#c8283d' },
  },
  {
    folder: 'Wanko/',
    name: 'Wanko',
    textureScale: 0.8,
    look: { ...base, hair: '#f3d27a', hairShadow: '#d6ac4a', hairLight: '#fff1c2', hairLine: '#8a6420', hairKind: 'bob', ears: 'dog', earInner: '#ffe2b0', tail: 'cat', tailTip: '#f3d27a',
      irisTop: '#4a2a10', irisBottom: '#c08040', lash: '#3d2812', outfit: '#7cc47f', outfitShadow: '#5aa05e', outfitLine: '#2f6032', collar: '#ffffff', ribbon: '#e84a5f', accessory: 'clip', accessoryColor: '#e84a5f' },
  },
  {
    folder: 'hijiki/runtime/',
    name: 'hijiki',
    textureScale: 0.8,
    look: { ...base, hair: '#b9a3e3', hairShadow: '#8f77c4', hairLight: '#e6dbff', hairLine: '#4c3a78', ears: 'cat', earInner: '#ffd3ec', tail: 'cat', tailTip: '#b9a3e3',
      irisTop: '#8a5a00', irisBottom: '#ffd84a', lash: '#2d2240', outfit: '#2d2240', outfitShadow: '#1f172e', outfitLine: '#0f0b17', collar: '#b9a3e3', ribbon: '#ffd84a', accessory: 'bow', accessoryColor: '#ffd84a', fang: true, bell: true },
  },
  {
    folder: 'tororo/runtime/',
    name: 'tororo',
    textureScale: 0.8,
    look: { ...base, hair: '#f0a060', hairShadow: '#d07a3a', hairLight: '#ffd4a8', hairLine: '#7a3e14', hairKind: 'bob', ears: 'round', earInner: '#fff0e0', tail: 'fox', tailTip: '#5a3a28',
      irisTop: '#0f5a5a', irisBottom: '#5ee0d0', lash: '#3a2414', outfit: '#fff6e8', outfitShadow: '#ecdcc4', outfitLine: '#8a6a4a', collar: '#d07a3a', ribbon: '#2f8f8f', accessory: 'star', accessoryColor: '#5ee0d0' },
  },
  {
    folder: 'miara_pro_en/runtime/',
    name: 'miara_pro_t03',
    textureScale: 0.8,
    look: { ...base, hair: '#4fc0c8', hairShadow: '#2f969e', hairLight: '#b8f4f8', hairLine: '#17545a', ears: 'none', tail: 'none',
      irisTop: '#8a1f5a', irisBottom: '#ff8cc8', lash: '#17343a', outfit: '#ffffff', outfitShadow: '#dde8ee', outfitLine: '#5a7480', collar: '#1f3a5a', ribbon: '#ff8cc8', accessory: 'glasses', accessoryColor: '#5a3a5a' },
  },
  {
    folder: 'UG/',
    name: 'ugofficial',
    textureScale: 0.8,
    look: { ...base, hair: '#e0504a', hairShadow: '#b3332e', hairLight: '#ff9d8a', hairLine: '#5e1412', hairKind: 'twin', ears: 'none', tail: 'none',
      irisTop: '#4a1a8a', irisBottom: '#b88cff', lash: '#3a0e0c', outfit: '#2a2a2e', outfitShadow: '#1a1a1e', outfitLine: '#000000', collar: '#e0504a', ribbon: '#ffd24a', accessory: 'horns', accessoryColor: '#d8c8a0', fang: true },
  },
  {
    folder: 'jingying1.0/',
    name: 'jingying1.0',
    textureScale: 0.8,
    look: { ...base, hair: '#2b2b33', hairShadow: '#18181e', hairLight: '#5a5a70', hairLine: '#0a0a0e', ears: 'fox', earInner: '#ffffff', tail: 'fox', tailTip: '#ffffff',
      irisTop: '#7a0a0a', irisBottom: '#ff4a3a', lash: '#0a0a0e', outfit: '#ffffff', outfitShadow: '#e4e0ea', outfitLine: '#5a5060', collar: '#c8283d', ribbon: '#c8283d', accessory: 'clip', accessoryColor: '#c8283d' },
  },
];
