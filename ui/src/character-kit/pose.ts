// pose3.json: groups of parts of which one shows at a time (an arm up or down, two sets of eyes).
// The part whose same-named parameter is set shows; the others fade out as it fades in.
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

  updateParameters(params: ModelParameters, delta: number): void {
    for (const group of this.groups) {
      const shownIndex = Math.max(0, group.findIndex((part) => params.get(part.id) > 0.5));
      const step = this.fadeInTime > 0 ? delta / this.fadeInTime : 1;
      group.forEach((part, i) => {
        const current = params.getPartOpacity(part.id);
        const target = i === shownIndex ? 1 : 0;
        const next = current < target ? Math.min(current + step, target) : Math.max(current - step, target);
        params.setPartOpacity(part.id, next);
        for (const link of part.links) params.setPartOpacity(link, next);
      });
    }
  }
}
