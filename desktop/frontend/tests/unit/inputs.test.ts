import { mount } from '@vue/test-utils';
import { describe, expect, it } from 'vitest';
import { defineComponent, h, ref } from 'vue';
import BaseCheckbox from '@/components/BaseCheckbox.vue';
import DecimalInput from '@/components/DecimalInput.vue';
import MoneyInput from '@/components/MoneyInput.vue';
import SegmentedControl from '@/components/SegmentedControl.vue';

function mountMoney(modelValue: number | null, nullable = false) {
  return mount(MoneyInput, { props: { modelValue, nullable } });
}

const emitted = (wrapper: ReturnType<typeof mount>) =>
  (wrapper.emitted('update:modelValue') ?? []).map((args) => args[0]);

describe('MoneyInput', () => {
  it.each([
    ['1.234,56', false, 123456],
    ['12.345', false, 1234500],
    ['12.34', false, 1234],
    ['5 €', false, 500],
    ['1 234,56', false, 123456],
    ['', false, 0],
    ['', true, null],
    ['   ', true, null],
  ])('reads %j (nullable %s) as %s', async (text, nullable, cents) => {
    const wrapper = mountMoney(999, nullable);
    await wrapper.find('input').setValue(text);
    expect(emitted(wrapper)).toEqual([cents]);
    expect(wrapper.find('input').attributes('aria-invalid')).toBe('false');
  });

  it.each([['1,234'], ['-5'], ['\u22125'], ['abc'], ['   ']])('marks %j invalid and keeps the model', async (text) => {
    const wrapper = mountMoney(999);
    const input = wrapper.find('input');
    await input.setValue(text);
    expect(emitted(wrapper)).toEqual([]);
    expect(input.attributes('aria-invalid')).toBe('true');
    expect(input.classes()).toContain('input-error');
  });

  it('starts from the model in input form', () => {
    expect((mountMoney(123456).find('input').element as HTMLInputElement).value).toBe('1234,56');
    expect((mountMoney(5).find('input').element as HTMLInputElement).value).toBe('0,05');
    expect((mountMoney(null, true).find('input').element as HTMLInputElement).value).toBe('');
  });

  it('keeps text that already reads as the new model while the user types', async () => {
    const wrapper = mountMoney(0);
    const input = wrapper.find('input');
    for (const typed of ['5', '5,5', '5,00']) {
      await input.setValue(typed);
      await wrapper.setProps({ modelValue: emitted(wrapper).at(-1) as number });
      expect((input.element as HTMLInputElement).value).toBe(typed);
    }
  });

  it('rewrites the text and clears the mark when the model changes from outside', async () => {
    const wrapper = mountMoney(500, true);
    const input = wrapper.find('input');
    await input.setValue('5,x');
    expect(input.attributes('aria-invalid')).toBe('true');
    await wrapper.setProps({ modelValue: 1250 });
    expect((input.element as HTMLInputElement).value).toBe('12,50');
    expect(input.attributes('aria-invalid')).toBe('false');
    await wrapper.setProps({ modelValue: null });
    expect((input.element as HTMLInputElement).value).toBe('');
  });

  it('reads a blank text as 0 when the model comes from outside, unless nullable', async () => {
    const wrapper = mountMoney(500);
    const input = wrapper.find('input');
    await input.setValue('   ');
    await wrapper.setProps({ modelValue: 0 });
    expect((input.element as HTMLInputElement).value).toBe('   ');
    await wrapper.setProps({ modelValue: 700 });
    expect((input.element as HTMLInputElement).value).toBe('7,00');
  });

  it('hands attributes to the input and class to the wrapper', () => {
    const wrapper = mount(MoneyInput, { props: { modelValue: 0 }, attrs: { disabled: true, id: 'fee', class: 'w-32' } });
    expect(wrapper.classes()).toContain('w-32');
    expect(wrapper.find('input').attributes()).toMatchObject({ id: 'fee', disabled: '' });
  });
});

describe('DecimalInput', () => {
  it.each([
    ['1,5', 2, '1.5'],
    ['007,50', 2, '7.50'],
    ['', 2, '0'],
    ['-0', 2, '0'],
    ['12,3456', 4, '12.3456'],
  ])('reads %j with %i places as %s', async (text, scale, decimal) => {
    const wrapper = mount(DecimalInput, { props: { modelValue: '9', scale } });
    await wrapper.find('input').setValue(text);
    expect(emitted(wrapper)).toEqual([decimal]);
  });

  it.each([['1,234'], ['-1'], ['1.'], ['x']])('refuses %j with 2 places', async (text) => {
    const wrapper = mount(DecimalInput, { props: { modelValue: '9', scale: 2 } });
    await wrapper.find('input').setValue(text);
    expect(emitted(wrapper)).toEqual([]);
    expect(wrapper.find('input').attributes('aria-invalid')).toBe('true');
  });

  it('shows the model with a decimal comma and its suffix', () => {
    const wrapper = mount(DecimalInput, { props: { modelValue: '19.5', suffix: '%' } });
    expect((wrapper.find('input').element as HTMLInputElement).value).toBe('19,5');
    expect(wrapper.text()).toContain('%');
  });

  it('follows an outside change that differs from its text, and only then', async () => {
    const wrapper = mount(DecimalInput, { props: { modelValue: '1', scale: 2 } });
    const input = wrapper.find('input');
    await input.setValue('1,50');
    await wrapper.setProps({ modelValue: '1.50' });
    expect((input.element as HTMLInputElement).value).toBe('1,50');
    await input.setValue('1,999');
    await wrapper.setProps({ modelValue: '2' });
    expect((input.element as HTMLInputElement).value).toBe('2');
    expect(input.attributes('aria-invalid')).toBe('false');
  });
});

describe('amount fields take what is typed', () => {
  // A click is mousedown, focus (when the field has none yet), mouseup; the mouseup ending the
  // first click must not drop the selection, or "95" typed into "240,00" reads 95240.
  const click = (input: HTMLInputElement) => {
    input.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true }));
    if (document.activeElement !== input) input.focus();
    const up = new MouseEvent('mouseup', { bubbles: true, cancelable: true });
    input.dispatchEvent(up);
    return up;
  };
  const selected = (input: HTMLInputElement) => [input.selectionStart, input.selectionEnd];
  const fields = [
    ['a money field', () => mount(MoneyInput, { props: { modelValue: 0 }, attachTo: document.body }), '0,00'],
    ['an amount', () => mount(MoneyInput, { props: { modelValue: 24000 }, attachTo: document.body }), '240,00'],
    ['a percentage', () => mount(DecimalInput, { props: { modelValue: '0', suffix: '%' }, attachTo: document.body }), '0'],
  ] as const;
  // How the field got focus before the first click: by that click itself, or by Tab.
  const entries = [
    ['by the click', () => {}],
    ['by Tab', (input: HTMLInputElement) => input.focus()],
  ] as const;
  const cases = fields.flatMap(([name, make, shown]) => entries.map(([entry, enter]) => [name, entry, make, shown, enter] as const));

  it.each(cases)('%s entered %s is selected whole by the first click, and a later click places the caret', (_name, _entry, make, shown, enter) => {
    const wrapper = make();
    const input = wrapper.find('input').element as HTMLInputElement;
    expect(input.value).toBe(shown);
    enter(input);
    // A caret the browser might have placed on focus is taken back by the click.
    input.setSelectionRange(1, 1);
    expect(click(input).defaultPrevented).toBe(true);
    expect(selected(input)).toEqual([0, shown.length]);
    // A click into the field whose content is already selected is the browser's own again.
    input.setSelectionRange(1, 1);
    expect(click(input).defaultPrevented).toBe(false);
    expect(selected(input)).toEqual([1, 1]);
    // Leaving the field starts over: focus selects, and so does the next first click.
    input.blur();
    input.setSelectionRange(0, 0);
    input.focus();
    expect(selected(input)).toEqual([0, shown.length]);
    expect(click(input).defaultPrevented).toBe(true);
    wrapper.unmount();
  });

  it('places the caret on a click once the user has typed in the field', () => {
    const wrapper = mount(MoneyInput, { props: { modelValue: 24000 }, attachTo: document.body });
    const input = wrapper.find('input').element as HTMLInputElement;
    input.focus();
    input.value = '95';
    input.dispatchEvent(new Event('input', { bubbles: true }));
    expect(click(input).defaultPrevented).toBe(false);
    wrapper.unmount();
  });
});

describe('BaseCheckbox', () => {
  it('removes every entry equal to its value from a list model', async () => {
    const wrapper = mount(BaseCheckbox, { props: { modelValue: ['a', 'b', 'a'], value: 'a' } });
    const box = wrapper.find('input');
    expect((box.element as HTMLInputElement).checked).toBe(true);
    await box.setValue(false);
    expect(emitted(wrapper)).toEqual([['b']]);
  });

  it('appends its value to a list model when ticked', async () => {
    const wrapper = mount(BaseCheckbox, { props: { modelValue: ['b'], value: 'a' } });
    await wrapper.find('input').setValue(true);
    expect(emitted(wrapper)).toEqual([['b', 'a']]);
  });

  it('writes a Boolean model', async () => {
    const wrapper = mount(BaseCheckbox, { props: { modelValue: false } });
    await wrapper.find('input').setValue(true);
    expect(emitted(wrapper)).toEqual([true]);
  });

  it('leaves the model alone when the parent controls the box, and tells its listener', async () => {
    const changes: boolean[] = [];
    const Parent = defineComponent(() => {
      const model = ref(false);
      return () =>
        h(BaseCheckbox, {
          modelValue: model.value,
          'onUpdate:modelValue': (value: unknown) => (model.value = value as boolean),
          checked: false,
          onChange: (event: Event) => changes.push((event.target as HTMLInputElement).checked),
        });
    });
    const wrapper = mount(Parent);
    const box = wrapper.find('input');
    await box.setValue(true);
    await new Promise((resolve) => setTimeout(resolve));
    expect(changes).toEqual([true]);
    expect(wrapper.findComponent(BaseCheckbox).emitted('update:modelValue')).toBeUndefined();
    expect((box.element as HTMLInputElement).checked).toBe(false);
  });

  it('renders a label only with label content', () => {
    expect(mount(BaseCheckbox, { props: { modelValue: false }, slots: { default: 'Alle' } }).element.tagName).toBe('LABEL');
    expect(mount(BaseCheckbox, { props: { modelValue: false } }).element.tagName).toBe('SPAN');
  });
});

describe('SegmentedControl', () => {
  const options = [
    { value: 'hours', label: 'STD' },
    { value: 'aw10', label: '10 AW', disabled: true },
    { value: 'aw12', label: '12 AW', badge: 3 },
  ];

  it('emits the clicked value and marks the selected tab', async () => {
    const wrapper = mount(SegmentedControl, { props: { modelValue: 'hours', options } });
    const tabs = wrapper.findAll('[role=tab]');
    expect(tabs.map((tab) => tab.attributes('aria-selected'))).toEqual(['true', 'false', 'false']);
    await tabs[2]!.trigger('click');
    expect(emitted(wrapper)).toEqual(['aw12']);
    expect(tabs[2]!.text()).toContain('3');
  });

  it('emits nothing for a disabled option', async () => {
    const wrapper = mount(SegmentedControl, { props: { modelValue: 'hours', options } });
    await wrapper.findAll('[role=tab]')[1]!.trigger('click');
    expect(emitted(wrapper)).toEqual([]);
  });
});
