import { flushPromises, mount } from '@vue/test-utils';
// The kit's ES modules, as the built page has them.
import { AutoComplete, Select } from 'ant-design-vue/es';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { h, nextTick, type Component } from 'vue';
import { markupShape } from './markupShape';
import { mountInForm } from './mountInForm';
import PlainSelect from './PlainSelect.vue';

const OPTIONS = [
  { value: 'openai', label: 'OpenAI' },
  { value: 'ollama', label: 'Ollama' },
  { value: 'other', label: 'Other' },
];
type Kind = 'select' | 'autocomplete';
type Model = Record<string, string | undefined>;

const bound = (model: Model) => ({ value: model.choice, 'onUpdate:value': (value: string | undefined) => (model.choice = value) });
const kitControl = (kit: Component) => (model: Model) => h(kit, { ...bound(model), options: OPTIONS, placeholder: 'pick', 'data-testid': 'choice' });
const plainControl = (kind: Kind) => (model: Model) => h(PlainSelect, { ...bound(model), kind, options: OPTIONS, placeholder: 'pick', 'data-testid': 'choice' });
const mountForm = (control: (model: Model) => ReturnType<typeof h>, start?: string) => mountInForm('choice', start, control);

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
    expect(markupShape(plainForm.control(), true)).toEqual(markupShape(kitForm.control(), true));
    if (start) return;
    await kitForm.failValidation();
    await plainForm.failValidation();
    expect(plainForm.control().className).toMatch(/ant-select-status-error/);
    expect(markupShape(plainForm.control(), true)).toEqual(markupShape(kitForm.control(), true));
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
