import { flushPromises, mount } from '@vue/test-utils';
// The kit's ES modules, as the built page has them (here the package's main is its CommonJS copy,
// whose form contexts the field would not see).
import { ConfigProvider, Form, FormItem, Input } from 'ant-design-vue/es';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { h, reactive, ref, type Component } from 'vue';
import { appTheme } from '../../app/theme';
import FormField from './FormField.vue';
import { markupShape } from './markupShape';

const RULES = { text: [{ required: true, message: 'needed' }] };

// One form whose item (the kit's or ours) holds the kit's input bound to `model.text`.
function mountForm(item: Component, itemProps: Record<string, unknown>) {
  const model = reactive({ text: '', other: '' });
  const form = ref<{ validate: () => Promise<unknown>; resetFields: () => void }>();
  const submitted = vi.fn();
  const wrapper = mount(
    () =>
      h(ConfigProvider, { theme: appTheme }, () =>
        h(Form, { ref: form, model, rules: RULES, layout: 'vertical', onFinish: submitted }, () =>
          h(item, itemProps, () =>
            h(Input, { value: model.text, 'onUpdate:value': (text: string) => (model.text = text), 'data-testid': 'field' }),
          ),
        ),
      ),
    { attachTo: document.body },
  );
  const validate = async () => {
    await form.value!.validate().catch(() => {});
    await flushPromises();
  };
  return { wrapper, model, form, submitted, validate };
}

const formItem = (wrapper: ReturnType<typeof mount>) => wrapper.get('.ant-form-item').element;

const ITEMS: [string, Record<string, unknown>][] = [
  ['a named, labelled item', { name: 'text', label: 'Text' }],
  ['an item with a hint', { name: 'text', label: 'Text', extra: 'A hint' }],
  ['an item without rules', { name: 'other', label: 'Other' }],
  ['an item without name or label', {}],
];

describe('FormField', () => {
  // The validator reports every failed rule on the console.
  beforeEach(() => vi.spyOn(console, 'warn').mockImplementation(() => {}));
  afterEach(() => vi.restoreAllMocks());

  it.each(ITEMS)("draws %s as the kit's form item does, at rest and after a failed save", async (_, props) => {
    const kit = mountForm(FormItem, props);
    const plain = mountForm(FormField, props);
    expect(markupShape(formItem(plain.wrapper), true)).toEqual(markupShape(formItem(kit.wrapper), true));
    await kit.validate();
    await plain.validate();
    await vi.waitFor(() => expect(markupShape(formItem(plain.wrapper), true)).toEqual(markupShape(formItem(kit.wrapper), true)));
  });

  it('shows the error of a failed save under the field, marks the field, and mends both when typed into', async () => {
    const { wrapper, model, validate } = mountForm(FormField, { name: 'text', label: 'Text' });
    await validate();
    // The help list's class follows the error a tick later, as in the kit's form item.
    await vi.waitFor(() => expect(wrapper.get('.ant-form-item').classes()).toEqual(expect.arrayContaining(['ant-form-item-has-error', 'ant-form-item-with-help'])));
    expect(wrapper.get('[role=alert]').text()).toBe('needed');
    expect(wrapper.get('[data-testid=field]').classes()).toContain('ant-input-status-error');
    await wrapper.get('[data-testid=field]').setValue('written');
    expect(model.text).toBe('written');
    await vi.waitFor(() => expect(wrapper.get('.ant-form-item').classes()).toContain('ant-form-item-has-success'));
    expect(wrapper.get('[data-testid=field]').classes()).not.toContain('ant-input-status-error');
  });

  it('ties the label to the field, and marks a required one', () => {
    const { wrapper } = mountForm(FormField, { name: 'text', label: 'Text' });
    const label = wrapper.get('label');
    expect(label.attributes('for')).toBe(wrapper.get('[data-testid=field]').attributes('id'));
    expect(label.classes()).toContain('ant-form-item-required');
    expect(mountForm(FormField, { name: 'other', label: 'Other' }).wrapper.get('label').classes()).not.toContain('ant-form-item-required');
  });

  it('takes part in the form: saving waits for a valid field, a reset brings the first value back', async () => {
    const { wrapper, model, form, submitted } = mountForm(FormField, { name: 'text', label: 'Text' });
    await wrapper.get('form').trigger('submit');
    await flushPromises();
    expect(submitted).not.toHaveBeenCalled();
    await wrapper.get('[data-testid=field]').setValue('written');
    await wrapper.get('form').trigger('submit');
    await vi.waitFor(() => expect(submitted).toHaveBeenCalledWith(expect.objectContaining({ text: 'written' })));
    form.value!.resetFields();
    await flushPromises();
    expect(model.text).toBe('');
    expect(wrapper.find('.ant-form-item-has-error').exists()).toBe(false);
  });
});
