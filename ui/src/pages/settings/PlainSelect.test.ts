import { flushPromises, mount } from '@vue/test-utils';
// The kit's ES modules, as the built page has them (here the package's main is its CommonJS copy,
// whose form item context the select would not see).
import { AutoComplete, ConfigProvider, Form, FormItem, Select } from 'ant-design-vue/es';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { h, nextTick, reactive, ref, type Component } from 'vue';
import { appTheme } from '../../app/theme';
import { markupShape } from './markupShape';
import PlainSelect from './PlainSelect.vue';

const OPTIONS = [
  { value: 'openai', label: 'OpenAI' },
  { value: 'ollama', label: 'Ollama' },
  { value: 'other', label: 'Other' },
];
const RULES = { choice: [{ required: true, message: 'needed' }] };

type Kind = 'select' | 'autocomplete';

// One form with the control under test in a form item named "choice".
function mountForm(control: (model: { choice?: string }) => ReturnType<typeof h>, start?: string) {
  const model = reactive<{ choice?: string }>({ choice: start });
  const form = ref<{ validate: () => Promise<unknown> }>();
  const wrapper = mount(
    () =>
      h(ConfigProvider, { theme: appTheme }, () =>
        h(Form, { ref: form, model, rules: RULES }, () => h(FormItem, { label: 'Choice', name: 'choice' }, () => control(model))),
      ),
    { attachTo: document.body },
  );
  const failValidation = async () => {
    await form.value!.validate().catch(() => {});
    await flushPromises();
  };
  return { wrapper, model, failValidation };
}

const bound = (model: { choice?: string }) => ({ value: model.choice, 'onUpdate:value': (value: string | undefined) => (model.choice = value) });
const kitControl = (kit: Component) => (model: { choice?: string }) => h(kit, { ...bound(model), options: OPTIONS, placeholder: 'pick', 'data-testid': 'choice' });
const plainControl = (kind: Kind) => (model: { choice?: string }) =>
  h(PlainSelect, { ...bound(model), kind, options: OPTIONS, placeholder: 'pick', 'data-testid': 'choice' });

const control = (wrapper: ReturnType<typeof mount>) => wrapper.get('.ant-form-item-control-input-content').element.firstElementChild!;
const options = () => [...document.querySelectorAll('.ant-select-dropdown .ant-select-item-option')];
const activeOption = () => document.querySelector('.ant-select-item-option-active')?.textContent;

describe('PlainSelect', () => {
  // The validator reports every failed rule on the console.
  beforeEach(() => vi.spyOn(console, 'warn').mockImplementation(() => {}));
  afterEach(() => {
    vi.restoreAllMocks();
    document.body.innerHTML = '';
  });

  it.each([
    ['select', undefined, Select],
    ['select', 'ollama', Select],
    ['autocomplete', undefined, AutoComplete],
    ['autocomplete', 'oll', AutoComplete],
  ] as const)("draws a %s as the kit's does (value %s), at rest and with an error", async (kind, start, kit) => {
    const kitForm = mountForm(kitControl(kit), start);
    const plainForm = mountForm(plainControl(kind), start);
    expect(markupShape(control(plainForm.wrapper), true)).toEqual(markupShape(control(kitForm.wrapper), true));
    if (start) return;
    await kitForm.failValidation();
    await plainForm.failValidation();
    expect(control(plainForm.wrapper).className).toMatch(/ant-select-status-error/);
    expect(markupShape(control(plainForm.wrapper), true)).toEqual(markupShape(control(kitForm.wrapper), true));
  });

  it('opens by a press, marks the chosen option, picks by a click and mends the error', async () => {
    const { wrapper, model, failValidation } = mountForm(plainControl('select'));
    await failValidation();
    await wrapper.get('.ant-select').trigger('mousedown');
    expect(options().map((option) => option.textContent)).toEqual(['OpenAI', 'Ollama', 'Other']);
    expect(wrapper.get('.ant-select').classes()).toContain('ant-select-open');
    options()[1].dispatchEvent(new MouseEvent('click', { bubbles: true }));
    await flushPromises();
    expect(model.choice).toBe('ollama');
    expect(options()).toEqual([]);
    expect(wrapper.get('.ant-select-selection-item').text()).toBe('Ollama');
    await vi.waitFor(() => expect(wrapper.find('.ant-form-item-has-error').exists()).toBe(false));

    await wrapper.get('.ant-select').trigger('mousedown');
    expect(activeOption()).toBe('Ollama');
    expect(document.querySelector('.ant-select-item-option-selected')?.textContent).toBe('Ollama');
    await wrapper.get('.ant-select').trigger('mousedown');
    expect(options()).toEqual([]);
  });

  // Each row: the keys pressed in the field, then what is chosen and whether the list is open.
  it.each([
    [['ArrowDown'], undefined, true],
    [['Enter'], undefined, true],
    [[' '], undefined, true],
    [['Tab'], undefined, false],
    [['ArrowDown', 'ArrowDown', 'Enter'], 'ollama', false],
    [['ArrowDown', 'ArrowUp', 'ArrowUp', 'Enter'], 'ollama', false],
    [['ArrowDown', 'ArrowUp', 'Enter'], 'other', false],
    [['Enter', 'Escape'], undefined, false],
  ])('keys %j leave %s chosen, list open: %s', async (keys, chosen, open) => {
    const { wrapper, model } = mountForm(plainControl('select'));
    const field = wrapper.get('input');
    for (const key of keys) await field.trigger('keydown', { key });
    expect(model.choice).toBe(chosen);
    expect(options().length > 0).toBe(open);
  });

  it('keeps Enter from sending the form while a select takes it', async () => {
    const { wrapper } = mountForm(plainControl('select'));
    const press = new KeyboardEvent('keydown', { key: 'Enter', cancelable: true });
    wrapper.get('input').element.dispatchEvent(press);
    expect(press.defaultPrevented).toBe(true);
  });

  it('closes the list when the field loses the focus', async () => {
    const { wrapper } = mountForm(plainControl('select'));
    await wrapper.get('.ant-select').trigger('mousedown');
    expect(wrapper.get('.ant-select').classes()).toContain('ant-select-focused');
    await wrapper.get('input').trigger('blur');
    expect(options()).toEqual([]);
    expect(wrapper.get('.ant-select').classes()).not.toContain('ant-select-focused');
  });

  describe('as an autocomplete', () => {
    it('takes typed text, suggests with the first active, and Enter picks the active suggestion', async () => {
      const { wrapper, model } = mountForm(plainControl('autocomplete'));
      const field = wrapper.get('input');
      await field.setValue('o');
      expect(model.choice).toBe('o');
      expect(options().map((option) => option.textContent)).toEqual(['OpenAI', 'Ollama', 'Other']);
      expect(activeOption()).toBe('OpenAI');
      await field.trigger('keydown', { key: 'ArrowDown' });
      await field.trigger('keydown', { key: 'Enter' });
      expect(model.choice).toBe('ollama');
      expect(options()).toEqual([]);
    });

    it('lets Enter send the form while no list is open, and shows no list without suggestions', async () => {
      const wrapper = mount(() => h('form', h(PlainSelect, { value: '', kind: 'autocomplete', options: [] })), { attachTo: document.body });
      const field = wrapper.get('input');
      const press = new KeyboardEvent('keydown', { key: 'Enter', cancelable: true });
      field.element.dispatchEvent(press);
      expect(press.defaultPrevented).toBe(false);
      await field.setValue('x');
      await nextTick();
      expect(document.querySelector('.ant-select-dropdown')).toBeNull();
    });
  });
});
