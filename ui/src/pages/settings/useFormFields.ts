// A form's part for the light form items inside it, as the kit's form plays it: it keeps the
// fields they register, hands them the model, rules and messages, and checks every field on
// saving. As in the kit's form, new rules (another platform) are checked on the next save only.
import { useInjectGlobalForm } from 'ant-design-vue/es/config-provider/context';
import { useProvideForm } from 'ant-design-vue/es/form/context';
import type { FieldExpose } from 'ant-design-vue/es/form/FormItem';
import type { Rule, RuleError } from 'ant-design-vue/es/form/interface';
import { defaultValidateMessages } from 'ant-design-vue/es/form/utils/messages';
import { computed } from 'vue';

export function useFormFields(model: () => Record<string, unknown>, rules: () => Record<string, Rule[]>) {
  const fields = new Map<string, FieldExpose>();
  const { validateMessages: globalMessages } = useInjectGlobalForm();
  const validateMessages = computed(() => ({ ...defaultValidateMessages, ...globalMessages?.value }));

  // Resolves true when every field with rules passes; each field shows its own errors.
  async function validateAll(): Promise<boolean> {
    const checks = [...fields.values()]
      .filter((field) => field.rules?.value.length)
      .map((field) => field.validateRules({ validateMessages: validateMessages.value }));
    const results = await Promise.allSettled(checks);
    // The kit's validator also rejects with the passed rules, whose error lists are empty.
    return results.every((result) => result.status === 'fulfilled' || (result.reason as RuleError[]).every((rule) => !rule.errors.length));
  }

  useProvideForm({
    model: computed(model),
    vertical: computed(() => true),
    rules: computed(rules),
    addField: (key, field) => fields.set(key, field),
    removeField: (key) => fields.delete(key),
    onValidate: () => {},
    validateMessages,
  });

  return { validateAll };
}
