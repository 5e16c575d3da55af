// What the character canvas shows, read from a screenshot (the WebGL buffer itself is cleared
// once shown): the share of pixels that are not transparent, their mean colour, and the centre
// of the dark ones (lashes, pupils, outlines), which follows where the face turns.
export async function canvasPixels(page, region = { x: 0, y: 0, width: 1, height: 1 }) {
  const png = await page.locator('canvas').screenshot({ omitBackground: true });
  return page.evaluate(
    async ({ base64, region }) => {
      const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${base64}`)).blob());
      const canvas = document.createElement('canvas');
      canvas.width = bitmap.width;
      canvas.height = bitmap.height;
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const x0 = Math.round(region.x * bitmap.width);
      const y0 = Math.round(region.y * bitmap.height);
      const w = Math.round(region.width * bitmap.width);
      const h = Math.round(region.height * bitmap.height);
      const data = context.getImageData(x0, y0, w, h).data;
      let opaque = 0;
      let dark = 0;
      let sumX = 0;
      const color = [0, 0, 0];
      for (let i = 0; i < data.length; i += 4) {
        if (data[i + 3] < 128) continue;
        opaque += 1;
        if (data[i] * 0.3 + data[i + 1] * 0.59 + data[i + 2] * 0.11 < 110) {
          dark += 1;
          sumX += (i / 4) % w;
        }
        for (let c = 0; c < 3; c += 1) color[c] += data[i + c];
      }
      return {
        share: opaque / (w * h),
        darkCentreX: dark ? sumX / dark / w : 0.5,
        color: color.map((sum) => (opaque ? sum / opaque : 0)),
      };
    },
    { base64: png.toString('base64'), region },
  );
}
