import { mount, type DOMWrapper } from '@vue/test-utils';
// The kit's ES modules, as the built page has them (here the package's main is its CommonJS copy,
// whose theme context the menu's style hook would not see).
import { ConfigProvider, Menu, MenuItem } from 'ant-design-vue/es';
import { describe, expect, it } from 'vitest';
import { defineComponent, h, nextTick, ref } from 'vue';
import { appTheme } from '../../app/theme';
import { i18n } from '../../i18n';
import SettingsNav from './SettingsNav.vue';

const Icon = defineComponent({ render: () => h('span', { class: 'anticon' }) });
const ITEMS = ['ai', 'voice', 'about'].map((key) => ({ key, icon: Icon }));

function mountNav(start = 'ai') {
  const selected = ref(start);
  const wrapper = mount(() => h(SettingsNav, { items: ITEMS, modelValue: selected.value, 'onUpdate:modelValue': (key: string) => (selected.value = key) }));
  const item = (key: string) => wrapper.get(`li[data-menu-id=${key}]`);
  return { wrapper, selected, item };
}

describe('SettingsNav', () => {
  it('lists the panels in order, with their names, and marks the one shown', () => {
    const { wrapper, item } = mountNav('voice');
    expect(wrapper.findAll('li').map((li) => li.text())).toEqual(['AI设置', '语音设置', '关于']);
    expect(wrapper.findAll('.ant-menu-item-selected').map((li) => li.attributes('data-menu-id'))).toEqual(['voice']);
    expect(item('ai').attributes()).toMatchObject({ role: 'menuitem', tabindex: '-1' });
  });

  it.each([
    ['a click', (li: Omit<DOMWrapper<Element>, 'exists'>) => li.trigger('click')],
    ['Enter', (li: Omit<DOMWrapper<Element>, 'exists'>) => li.trigger('keydown', { key: 'Enter' })],
  ])('picks a panel by %s', async (_, pick) => {
    const { selected, item } = mountNav();
    await pick(item('about'));
    expect(selected.value).toBe('about');
    await nextTick();
    expect(item('about').classes()).toContain('ant-menu-item-selected');
    expect(item('ai').classes()).not.toContain('ant-menu-item-selected');
  });

  it('ignores other keys', async () => {
    const { selected, item } = mountNav();
    for (const key of [' ', 'ArrowDown', 'Tab']) await item('voice').trigger('keydown', { key });
    expect(selected.value).toBe('ai');
  });

  // The stylesheet built ahead of time draws it only while it is the kit's menu to the letter.
  it("renders the kit's inline menu markup under the application's theme", () => {
    const wrapper = mount(() =>
      h(ConfigProvider, { theme: appTheme }, () => [
        h(Menu, { mode: 'inline', selectedKeys: ['voice'] }, () =>
          ITEMS.map(({ key, icon }) => h(MenuItem, { key }, { icon: () => h(icon), default: () => i18n.global.t(`settings.menu.${key}`) })),
        ),
        h(SettingsNav, { items: ITEMS, modelValue: 'voice' }),
      ]),
    );
    const [kit, ours] = wrapper.findAll('ul').map((ul) => ul.element);
    expect([...ours.classList].sort()).toEqual([...kit.classList].sort());
    expect(ours.classList.toString()).toMatch(/\bcss-\w+/);
    const items = (ul: Element) =>
      [...ul.querySelectorAll('li')].map((li) => ({
        class: li.className,
        ...Object.fromEntries(['role', 'tabindex', 'style', 'data-menu-id'].map((name) => [name, li.getAttribute(name)])),
        html: li.innerHTML.replace(/<!---->/g, ''),
      }));
    expect(items(ours)).toEqual(items(kit));
  });
});
