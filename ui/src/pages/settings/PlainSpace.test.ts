import { mount } from '@vue/test-utils';
// The kit's ES modules, as the built page has them.
import { ConfigProvider, Space } from 'ant-design-vue/es';
import { describe, expect, it, vi } from 'vitest';
import { h, nextTick } from 'vue';
import { appTheme } from '../../app/theme';
import { markupShape } from './markupShape';
import PlainSpace from './PlainSpace.vue';

describe('PlainSpace', () => {
  it("draws the kit's space as a browser with flex gaps shows it", async () => {
    // The kit's probe for flex gaps reads the height of a column of two items 1 px apart.
    vi.spyOn(HTMLElement.prototype, 'scrollHeight', 'get').mockReturnValue(1);
    const items = () => [h('button', 'Save'), h('button', 'Test')];
    const wrapper = mount(() => h(ConfigProvider, { theme: appTheme }, () => [h(Space, null, items), h(PlainSpace, null, items)]), {
      attachTo: document.body,
    });
    await nextTick(); // the kit's space draws the gap once its probe has answered
    const [kit, plain] = wrapper.findAll('.ant-space').map((space) => space.element);
    expect(kit.getAttribute('style')).toMatch(/column-gap: 8px/);
    expect(markupShape(plain, true)).toEqual(markupShape(kit, true));
    vi.restoreAllMocks();
  });
});
