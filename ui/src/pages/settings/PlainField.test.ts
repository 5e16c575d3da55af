// The kit's ES modules, as the built page has them.
import { Input, InputPassword, Textarea } from 'ant-design-vue/es';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { h, type Component } from 'vue';
import PlainField from './PlainField.vue';
import { markupShape } from './markupShape';
import { mountInForm } from './mountInForm';

const KINDS = [
  ['text', Input],
  ['password', InputPassword],
  ['multiline', Textarea],
] as const;
const kitField = (kit: Component) => (model: Record<string, string>) =>
  h(kit, { value: model.text, 'onUpdate:value': (text: string) => (model.text = text), placeholder: 'p', 'data-testid': 'field' });
const plainField = (kind: (typeof KINDS)[number][0]) => (model: Record<string, string>) =>
  h(PlainField, { kind, value: model.text, 'onUpdate:value': (text: string) => (model.text = text), placeholder: 'p', 'data-testid': 'field' });
const mountForm = (field: (model: Record<string, string>) => ReturnType<typeof h>) => mountInForm('text', '', field);

describe('PlainField', () => {
  // The validator reports every failed rule on the console.
  beforeEach(() => vi.spyOn(console, 'warn').mockImplementation(() => {}));
  afterEach(() => vi.restoreAllMocks());

  it.each(KINDS)("draws a %s field as the kit's does, at rest and with an error", async (kind, kit) => {
    const kitForm = mountForm(kitField(kit));
    const plainForm = mountForm(plainField(kind));
    expect(markupShape(plainForm.control())).toEqual(markupShape(kitForm.control()));
    await kitForm.failValidation();
    await plainForm.failValidation();
    expect(plainForm.control().outerHTML).toMatch(/status-error/);
    expect(markupShape(plainForm.control())).toEqual(markupShape(kitForm.control()));
  });

  it.each(KINDS.map(([kind]) => kind))('takes the form item id for its label, and typing mends the error (%s)', async (kind) => {
    const { wrapper, model, failValidation } = mountForm(plainField(kind));
    const field = wrapper.get('[data-testid=field]');
    expect(field.attributes('id')).toBe(wrapper.get('label').attributes('for'));
    await failValidation();
    expect(wrapper.find('.ant-form-item-has-error').exists()).toBe(true);
    await field.setValue('written');
    expect(model.text).toBe('written');
    await vi.waitFor(() => expect(wrapper.find('.ant-form-item-has-error').exists()).toBe(false));
  });

  it('shows and hides a password by its eye, keeping the focus, and marks the focus on its wrapper', async () => {
    const { wrapper } = mountForm(plainField('password'));
    const input = wrapper.get<HTMLInputElement>('input');
    const eye = () => wrapper.get('.ant-input-password-icon');
    input.element.focus();
    await input.trigger('focus');
    expect(wrapper.get('.ant-input-affix-wrapper').classes()).toContain('ant-input-affix-wrapper-focused');
    const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true });
    eye().element.dispatchEvent(press);
    expect(press.defaultPrevented).toBe(true);
    for (const [type, icon] of [
      ['text', 'anticon-eye'],
      ['password', 'anticon-eye-invisible'],
    ]) {
      await eye().trigger('click');
      expect(input.attributes('type')).toBe(type);
      expect(eye().classes()).toContain(icon);
    }
    await input.trigger('blur');
    expect(wrapper.get('.ant-input-affix-wrapper').classes()).not.toContain('ant-input-affix-wrapper-focused');
  });
});
