import type { Ref } from 'vue';
import { errorMessage } from '@/i18n';

// Loads what a page shows into its ref. The page's banner tells why the last load failed; a load
// that succeeds clears it, and a failed one leaves what was shown.
export async function loadInto<T>(target: Ref<T>, banner: Ref<string | null>, fetch: () => Promise<T>): Promise<void> {
  try {
    target.value = await fetch();
    banner.value = null;
  } catch (error) {
    banner.value = errorMessage(error);
  }
}
