import { ref, watch } from 'vue';

// A text field over a model value. The text as typed is kept: it is rewritten only when the model
// changes from outside to a value the text does not stand for. Typed text that cannot be sent is
// marked invalid and leaves the model alone.
export function useTypedText<T>(options: {
  model: () => T;
  show: (value: T) => string;
  // What typed text sends, or undefined when it cannot be sent.
  accept: (text: string) => T | undefined;
  // What the text stands for against a model from outside; by default what it sends.
  standsFor?: (text: string) => T | undefined;
  emit: (value: T) => void;
}) {
  const standsFor = options.standsFor ?? options.accept;
  const text = ref(options.show(options.model()));
  const invalid = ref(false);

  function onInput(event: Event) {
    text.value = (event.target as HTMLInputElement).value;
    const value = options.accept(text.value);
    invalid.value = value === undefined;
    if (value !== undefined) options.emit(value);
  }

  watch(options.model, (value) => {
    if (standsFor(text.value) === value) return;
    text.value = options.show(value);
    invalid.value = false;
  });

  return { text, invalid, onInput };
}
