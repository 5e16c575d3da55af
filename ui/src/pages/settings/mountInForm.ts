// For component tests: one kit form, under the application's theme, whose one form item (named
// `name`, required) holds the control under test bound to `model[name]`.
import { flushPromises, mount } from '@vue/test-utils';
// The kit's ES modules, as the built page has them (here the package's main is its CommonJS copy,
// whose form item context the control would not see).
import { ConfigProvider, Form, FormItem } from 'ant-design-vue/es';
import { h, reactive, ref, type VNode } from 'vue';
import { appTheme } from '../../app/theme';

export function mountInForm<T>(name: string, start: T, drawControl: (model: Record<string, T>) => VNode) {
  const model = reactive({ [name]: start }) as Record<string, T>;
  const rules = { [name]: [{ required: true, message: 'needed' }] };
  const form = ref<{ validate: () => Promise<unknown> }>();
  const label = name[0].toUpperCase() + name.slice(1);
  const wrapper = mount(
    () => h(ConfigProvider, { theme: appTheme }, () => h(Form, { ref: form, model, rules }, () => h(FormItem, { label, name }, () => drawControl(model)))),
    { attachTo: document.body },
  );
  const failValidation = async () => {
    await form.value!.validate().catch(() => {});
    await flushPromises();
  };
  // The control's outer element, inside the form item.
  const control = () => wrapper.get('.ant-form-item-control-input-content').element.firstElementChild!;
  return { wrapper, model, failValidation, control };
}
