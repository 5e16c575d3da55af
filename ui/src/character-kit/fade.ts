// The easing used for every fade: a half sine, so a fade starts and ends without a jolt.
export function easeSine(share: number): number {
  if (share <= 0) return 0;
  if (share >= 1) return 1;
  return 0.5 - 0.5 * Math.cos(share * Math.PI);
}
