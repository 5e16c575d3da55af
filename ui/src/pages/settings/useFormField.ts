// A form item's part in the kit's form, as the kit's form item plays it: it registers its field
// with the form (so saving validates it), validates on the triggers of its rules, and tells the
// control inside (through the kit's contexts) its id and status, and the error list its messages.
import { useInjectForm, useProvideFormItemPrefix } from 'ant-design-vue/es/form/context';
import type { RuleError, RuleObject, ValidateOptions } from 'ant-design-vue/es/form/interface';
import { FormItemInputContext, useProvideFormItemContext } from 'ant-design-vue/es/form/FormItemContext';
import { toArray } from 'ant-design-vue/es/form/utils/typeUtil';
import useDebounce from 'ant-design-vue/es/form/utils/useDebounce';
import { validateRules } from 'ant-design-vue/es/form/utils/validateUtil';
import { computed, nextTick, onBeforeUnmount, reactive, shallowRef, toRaw, watch, type ComputedRef, type Ref } from 'vue';

type Status = '' | 'success' | 'error' | 'validating';

let fieldCount = 0;

// `name` is the field's key in the form's model and rules; without one the item only lays out.
// `item` is the item's element, whose bottom margin the error messages take over while shown.
export function useFormField(name: () => string | undefined, label: () => string | undefined, item: Ref<HTMLElement | null>) {
  const form = useInjectForm();
  const eventKey = `form-field-${++fieldCount}`;
  const namePath = computed(() => (name() === undefined ? [] : [name()!]));
  // Typed as the kit types it, though an item without a name has no id (nor has its control).
  const id = computed(() => (name() === undefined ? undefined : `${form.name?.value ?? 'form_item'}_${name()}`)) as ComputedRef<string>;
  const model = () => form.model?.value as Record<string, unknown> | undefined;
  const value = computed(() => (name() === undefined ? undefined : model()?.[name()!]));
  const initialValue = structuredClone(toRaw(value.value));
  const rules = computed(() => toArray(name() === undefined ? undefined : form.rules?.value?.[name()!]) as RuleObject[]);
  const required = computed(() => rules.value.some((rule) => rule.required));
  const triggers = computed(() => toArray(form.validateTrigger?.value ?? 'change'));

  const state = shallowRef<Status>('');
  const errors = shallowRef<string[][]>([]);
  // A change right after a reset is the reset's own, not the user's.
  let skipNextChange = false;

  function validate(options: ValidateOptions = {}): Promise<RuleError[]> | Promise<void> {
    const field = name();
    if (field === undefined) return Promise.resolve();
    const { triggerName } = options;
    const checked = triggerName
      ? rules.value.filter((rule) => (!rule.trigger && !triggers.value.length) || toArray(rule.trigger ?? triggers.value).includes(triggerName))
      : rules.value;
    if (!checked.length) return Promise.resolve();
    const promise = validateRules(namePath.value, value.value, checked, { validateMessages: form.validateMessages.value, ...options }, false, {
      label: label() ?? field,
    });
    state.value = 'validating';
    errors.value = [];
    promise
      .catch((results: RuleError[]) => results)
      .then((results: RuleError[] = []) => {
        if (state.value !== 'validating') return;
        const failed = results.filter((result) => result?.errors.length);
        state.value = failed.length ? 'error' : 'success';
        errors.value = failed.map((result) => result.errors);
        form.onValidate(field, !failed.length, failed.length ? toRaw(errors.value[0]) : null);
      });
    return promise;
  }

  function clearValidate(): void {
    state.value = '';
    skipNextChange = false;
    errors.value = [];
  }

  function resetField(): void {
    clearValidate();
    skipNextChange = true;
    const values = model();
    if (values && name() !== undefined) values[name()!] = structuredClone(initialValue);
    void nextTick(() => (skipNextChange = false));
  }

  useProvideFormItemContext(
    {
      id,
      onFieldBlur: () => void validate({ triggerName: 'blur' }),
      onFieldChange: () => {
        if (skipNextChange) skipNextChange = false;
        else void validate({ triggerName: 'change' });
      },
      clearValidate,
    },
    computed(() => !!(form.model?.value && name() !== undefined)),
  );
  if (name() !== undefined) {
    form.addField(eventKey, { fieldValue: value, fieldId: id, fieldName: computed(name), resetField, clearValidate, namePath, validateRules: validate, rules });
    onBeforeUnmount(() => form.removeField(eventKey));
  }

  // As the kit's item: errors appear at once and go 10 ms late, so a quick re-check does not blink.
  const shownErrors = useDebounce(errors);
  const status = computed<Status>(() => (shownErrors.value.length ? 'error' : state.value));
  FormItemInputContext.useProvide(reactive({ status, hasFeedback: false, isFormItemInput: true }));
  useProvideFormItemPrefix({ prefixCls: computed(() => 'ant-form'), status });

  // While messages show, they stand in the item's bottom margin instead of pushing what follows;
  // the margin comes back once they have left.
  const marginBottom = shallowRef<number | null>(null);
  watch(
    () => shownErrors.value.length > 0,
    (shown) => {
      if (shown && item.value) marginBottom.value = parseInt(getComputedStyle(item.value).marginBottom, 10);
    },
    { flush: 'post' },
  );
  const errorsShown = (visible: boolean) => {
    if (!visible) marginBottom.value = null;
  };

  return { id, required, status, errors: shownErrors, marginBottom, errorsShown };
}
