import { ref, type Ref } from 'vue';
import { errorMessage, fieldErrors } from '@/i18n';

// What a form shows of its saving: the banner of a failure, the field errors the back end named,
// and whether an attempt is running. A dialog that shares its page's flag for all actions passes
// that flag as `busy`.
export function useSaveAttempt(busy: Ref<boolean> = ref(false)) {
  const banner = ref<string | null>(null);
  const errors = ref<Record<string, string>>({});

  function reset() {
    banner.value = null;
    errors.value = {};
  }

  // One attempt at a time: a call while one runs is ignored. The banner of an earlier failure
  // goes; the field errors stay until the attempt fails, which replaces them.
  async function attempt(action: () => Promise<unknown>): Promise<void> {
    if (busy.value) return;
    busy.value = true;
    banner.value = null;
    try {
      await action();
    } catch (error) {
      banner.value = errorMessage(error);
      errors.value = fieldErrors(error);
    } finally {
      busy.value = false;
    }
  }

  const inputClass = (field: string) => ({ 'input-error': Boolean(errors.value[field]) });

  return { banner, errors, busy, reset, attempt, inputClass };
}
