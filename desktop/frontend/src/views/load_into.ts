import { type Ref, toRaw } from 'vue';
import { errorMessage } from '@/i18n';

// Rows of a list's head fewer than a screen holds: such a head is not shown, since it would only
// grow before the eyes (or, filtered on the page, stand as an empty list that is none).
export const SCREENFUL = 30;

// Loads what a page shows into its ref. The page's banner tells why the last load failed; a load
// that succeeds clears it, and a failed one leaves what was shown. A long list shows its head (the
// rows in while the rest is on its way) until the whole list is in; should that load fail, what was
// shown before it comes back, unless another answer has taken the head's place meanwhile.
export async function loadInto<T>(
  target: Ref<T>,
  banner: Ref<string | null>,
  fetch: (head: (value: T) => void) => Promise<T>,
): Promise<void> {
  const before = target.value;
  let shown: T | undefined;
  let loading = true;
  const head = (value: T) => {
    if (!loading) return;
    shown = value;
    target.value = value;
  };
  try {
    target.value = await fetch(head);
    banner.value = null;
  } catch (error) {
    if (shown !== undefined && toRaw(target.value) === shown) target.value = before;
    banner.value = errorMessage(error);
  } finally {
    loading = false;
  }
}
