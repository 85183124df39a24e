import { ref } from 'vue';
import { api } from '@/api/api';
import { newOpId } from '@/api/client';
import type { WorkCatalog } from '@/api/types';
import { errorMessage, translate } from '@/i18n';
import { showToast } from '@/shell/toasts';

// Installing the built-in starter catalog from a tab that found none. One click, one operation.
export function useStarterCatalog(options: {
  installed: (catalog: WorkCatalog, version: number | null) => void;
  // The key of the toast after installing: each tab says what to do next.
  toast: string;
}) {
  const installing = ref(false);
  const error = ref<string | null>(null);

  async function install() {
    if (installing.value) return;
    installing.value = true;
    error.value = null;
    try {
      const answer = await api.installStarterCatalog(newOpId());
      options.installed(answer.value, answer.version);
      showToast(translate(options.toast));
    } catch (failure) {
      error.value = errorMessage(failure);
    } finally {
      installing.value = false;
    }
  }

  return { installing, error, install };
}
