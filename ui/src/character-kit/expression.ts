// exp3.json expressions and the manager that fades one expression into the next.
import { easeSine } from './fade';
import { arrayAt, numberAt, parseJsonObject, stringAt, type Parsed } from './json-file';
import type { ModelParameters } from './model-parameters';

export type ExpressionBlend = 'Add' | 'Multiply' | 'Overwrite';

export interface ExpressionParameter {
  id: string;
  value: number;
  blend: ExpressionBlend;
}

export interface Expression {
  fadeInTime: number;
  fadeOutTime: number;
  parameters: ExpressionParameter[];
}

export function parseExpression(text: string): Parsed<Expression> {
  const parsed = parseJsonObject(text, 'exp3.json');
  if (!parsed.ok) return parsed;
  const parameters: ExpressionParameter[] = [];
  for (const entry of arrayAt(parsed.value, 'Parameters')) {
    const blend = stringAt(entry, 'Blend') || 'Add';
    if (blend !== 'Add' && blend !== 'Multiply' && blend !== 'Overwrite') {
      return { ok: false, error: `exp3.json: ${stringAt(entry, 'Id')} has an unknown blend "${blend}"` };
    }
    // A missing value means "no change": 0 to add, 1 to multiply by.
    parameters.push({ id: stringAt(entry, 'Id'), value: numberAt(entry, 'Value', blend === 'Multiply' ? 1 : 0), blend });
  }
  return {
    ok: true,
    value: { fadeInTime: numberAt(parsed.value, 'FadeInTime', 1), fadeOutTime: numberAt(parsed.value, 'FadeOutTime', 1), parameters },
  };
}

interface PlayingExpression {
  expression: Expression;
  started: number;
  fadeOutFrom: number; // Infinity while it is the current one
}

export class ExpressionManager {
  private playing: PlayingExpression[] = [];
  private time = 0;

  startExpression(expression: Expression): void {
    this.stopExpressions();
    this.playing.push({ expression, started: this.time, fadeOutFrom: Infinity });
  }

  // Fades every expression out, back to the face the motions give.
  stopExpressions(): void {
    for (const entry of this.playing) entry.fadeOutFrom = Math.min(entry.fadeOutFrom, this.time);
  }

  // Whether an expression is still fading in or out.
  isFading(): boolean {
    return this.playing.some((entry) => this.time - entry.started < entry.expression.fadeInTime || Number.isFinite(entry.fadeOutFrom));
  }

  // Blends every fading and current expression onto the parameters the motion left.
  updateMotion(params: ModelParameters, delta: number): void {
    this.time += delta;
    this.playing = this.playing.filter((entry) => this.time - entry.fadeOutFrom < entry.expression.fadeOutTime);
    for (const entry of this.playing) {
      const { fadeInTime, fadeOutTime, parameters } = entry.expression;
      const fadeIn = fadeInTime > 0 ? easeSine((this.time - entry.started) / fadeInTime) : 1;
      const fadeOut = Number.isFinite(entry.fadeOutFrom) && fadeOutTime > 0 ? 1 - easeSine((this.time - entry.fadeOutFrom) / fadeOutTime) : 1;
      const weight = fadeIn * fadeOut;
      for (const parameter of parameters) {
        if (parameter.blend === 'Add') params.add(parameter.id, parameter.value, weight);
        else if (parameter.blend === 'Multiply') params.multiply(parameter.id, parameter.value, weight);
        else params.set(parameter.id, parameter.value, weight);
      }
    }
  }
}
