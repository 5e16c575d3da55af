import { mount } from '@vue/test-utils';
// The kit's ES modules, as the built page has them.
import { Button, ConfigProvider } from 'ant-design-vue/es';
import { describe, expect, it } from 'vitest';
import { h, nextTick } from 'vue';
import { appTheme } from '../../app/theme';
import { markupShape } from './markupShape';
import PlainButton from './PlainButton.vue';

type Props = { type?: 'primary' | 'default'; htmlType?: 'button' | 'submit'; loading?: boolean; disabled?: boolean };
// The chat kit's provider around every page turns the kit's spacing of two Chinese characters off.
const UNSPACED = { autoInsertSpaceInButton: false };

describe('PlainButton', () => {
  it.each<[string, Props, object?]>([
    ['保存设置', { type: 'primary', htmlType: 'submit' }],
    ['Save settings', { type: 'primary', htmlType: 'submit' }],
    ['测试', {}],
    ['测试', {}, UNSPACED],
    ['测试', { loading: true }],
    ['测试', { disabled: true }, UNSPACED],
    ['Find models', { loading: true }],
    ['Find models', { disabled: true }],
  ])("draws %s %j (providers: %j) as the kit's button does", async (label, props, provided = {}) => {
    const wrapper = mount(() =>
      h(ConfigProvider, { theme: appTheme, ...provided }, () => [
        h(Button, { ...props, 'data-testid': 'b' }, () => label),
        h(PlainButton, { ...props, label, 'data-testid': 'b' }),
      ]),
    );
    await nextTick(); // the kit looks at its text once mounted
    const [kit, plain] = wrapper.findAll('button').map((button) => button.element);
    expect(markupShape(plain, true)).toEqual(markupShape(kit, true));
  });

  it.each([
    [{}, 1],
    [{ loading: true }, 0],
  ])('answers a click unless loading (%j)', async (props, clicks) => {
    const wrapper = mount(PlainButton, { props: { label: 'Test', ...props } });
    await wrapper.get('button').trigger('click');
    expect(wrapper.emitted('click') ?? []).toHaveLength(clicks);
  });
});
