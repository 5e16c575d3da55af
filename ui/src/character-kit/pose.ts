// pose3.json: groups of parts of which one shows at a time (an arm up or down, two sets of eyes).
// The part whose same-named parameter is set shows; the switch happens halfway through the fade.
import { arrayAt, numberAt, parseJsonObject, stringAt, type Parsed } from './json-file';
import type { ModelParameters } from './model-parameters';

interface PosePart {
  id: string;
  links: string[];
}

export class Pose {
  private constructor(
    private readonly groups: PosePart[][],
    private readonly fadeInTime: number,
  ) {}

  static parse(text: string): Parsed<Pose> {
    const parsed = parseJsonObject(text, 'pose3.json');
    if (!parsed.ok) return parsed;
    const groups: PosePart[][] = [];
    for (const group of arrayAt(parsed.value, 'Groups')) {
      if (!Array.isArray(group)) return { ok: false, error: 'pose3.json: every group must be an array of parts' };
      const parts = group.map((part) => ({ id: stringAt(part, 'Id'), links: arrayAt(part, 'Link').filter((id): id is string => typeof id === 'string') }));
      if (parts.some((part) => !part.id)) return { ok: false, error: 'pose3.json: a part without an Id' };
      groups.push(parts);
    }
    return { ok: true, value: new Pose(groups, Math.max(numberAt(parsed.value, 'FadeInTime', 0.5), 0)) };
  }

  // How far each part has faded in (0 to 1); drawn opacities switch at the midpoint of the fade.
  private readonly fades = new Map<string, number>();

  updateParameters(params: ModelParameters, delta: number): void {
    for (const group of this.groups) {
      const shownIndex = Math.max(0, group.findIndex((part) => params.get(part.id) > 0.5));
      const step = this.fadeInTime > 0 ? delta / this.fadeInTime : 1;
      group.forEach((part, i) => {
        const shown = i === shownIndex;
        const current = this.fades.get(part.id) ?? params.getPartOpacity(part.id);
        const next = shown ? Math.min(current + step, 1) : Math.max(current - step, 0);
        this.fades.set(part.id, next);
        // Two sets of eyes half see-through at once look like ghosts: one part shows, fully, at a time.
        const opacity = (shown ? next >= 0.5 : next > 0.5) ? 1 : 0;
        params.setPartOpacity(part.id, opacity);
        for (const link of part.links) params.setPartOpacity(link, opacity);
      });
    }
  }
}
