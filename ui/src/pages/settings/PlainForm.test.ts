import { flushPromises, mount } from '@vue/test-utils';
// The kit's ES modules, as the built page has them (here the package's main is its CommonJS copy,
// whose form contexts the fields would not see).
import { ConfigProvider, Form } from 'ant-design-vue/es';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { computed, h, reactive, type Component } from 'vue';
import { appTheme } from '../../app/theme';
import FormField from './FormField.vue';
import { markupShape } from './markupShape';
import PlainField from './PlainField.vue';
import PlainForm from './PlainForm.vue';

// A form (the kit's or ours) with two light fields; "key" is required unless `keyless` is set.
function mountForm(form: Component, formProps: Record<string, unknown> = {}) {
  const model = reactive({ name: '', key: '', keyless: false });
  const rules = computed(() => ({
    name: [{ required: true, message: 'name needed' }],
    key: [{ required: !model.keyless, message: 'key needed' }],
  }));
  const finished = vi.fn();
  const field = (name: 'name' | 'key') =>
    h(FormField, { name, label: name }, () => h(PlainField, { value: model[name], 'onUpdate:value': (text: string) => (model[name] = text) }));
  const wrapper = mount(
    () =>
      h(ConfigProvider, { theme: appTheme }, () =>
        h(form, { ...formProps, model, rules: rules.value, autocomplete: 'off', onFinish: finished }, () => [
          field('name'),
          field('key'),
          h('button', { type: 'submit' }, 'save'),
        ]),
      ),
    { attachTo: document.body },
  );
  const save = async () => {
    await wrapper.get('button').trigger('submit');
    await flushPromises();
  };
  const errors = () => wrapper.findAll('.ant-form-item-has-error label').map((label) => label.text());
  return { wrapper, model, finished, save, errors };
}

describe('PlainForm', () => {
  // The validator reports every failed rule on the console.
  beforeEach(() => vi.spyOn(console, 'warn').mockImplementation(() => {}));
  afterEach(() => vi.restoreAllMocks());

  it("draws the kit's vertical form, at rest and after a failed save", async () => {
    const kit = mountForm(Form, { layout: 'vertical' });
    const plain = mountForm(PlainForm);
    const form = (wrapper: ReturnType<typeof mount>) => wrapper.get('form').element;
    expect(markupShape(form(plain.wrapper), true)).toEqual(markupShape(form(kit.wrapper), true));
    await kit.save();
    await plain.save();
    await vi.waitFor(() => expect(markupShape(form(plain.wrapper), true)).toEqual(markupShape(form(kit.wrapper), true)));
  });

  it.each([
    ['nothing filled in', {}, ['name', 'key'], false],
    ['a name only', { name: 'n' }, ['key'], false],
    ['a name, and no key needed', { name: 'n', keyless: true }, [], true],
    ['both', { name: 'n', key: 'k' }, [], true],
  ])('saves with %s only when every field passes', async (_, filled, failed, saved) => {
    const { model, finished, save, errors } = mountForm(PlainForm);
    Object.assign(model, filled);
    await flushPromises();
    await save();
    expect(errors()).toEqual(failed);
    if (saved) await vi.waitFor(() => expect(finished).toHaveBeenCalledTimes(1));
    else expect(finished).not.toHaveBeenCalled();
  });

  it('leaves the fields unchecked when the rules change, as the kit does', async () => {
    const { model, errors } = mountForm(PlainForm);
    model.keyless = true;
    await flushPromises();
    expect(errors()).toEqual([]);
  });
});
