// How the model picker presents each catalogue entry: a display name and one line about the
// character, by the entry's value. The stored record keeps the catalogue's own fields.
export interface ModelPresentation {
  name: string;
  note: string;
}

export const MODEL_PRESENTATION: Readonly<Record<string, ModelPresentation>> = {
  PinkFox: { name: '桃桃', note: '粉色小狐狸，元气满满' },
  Doro: { name: '豆豆', note: '小熊卫衣，停不下来' },
  Haru: { name: '小遥', note: '银发耳机，冷静寡言' },
  Hiyori: { name: '日和', note: '薄荷麻花辫，温柔' },
  Mao: { name: '真绪', note: '和服兔耳，优雅' },
  Wanko: { name: '汪太', note: '金毛小狗，调皮' },
  hijiki: { name: '小黑', note: '黑猫，嘴硬心软' },
  tororo: { name: '芋圆', note: '大毛衣，总是犯困' },
  miara_pro_en: { name: '米娅', note: '眼镜丸子头，爱读书' },
  ugofficial: { name: '优格', note: '双马尾小恶魔，爱捣乱' },
};

export function presentationOf(value: string): ModelPresentation {
  return MODEL_PRESENTATION[value] ?? { name: value, note: '' };
}
