import { type Ref, ref } from 'vue';
import { newOpId } from '@/api/client';
import type { Id, Timestamp } from '@/api/types';
import { errorMessage, translate } from '@/i18n';
import { showToast } from '@/shell/toasts';

interface Archivable {
  id: Id;
  version: number;
  archived_at: Timestamp | null;
}

// Archiving or restoring the record a page shows, once its dialog is confirmed. One click, one
// operation: each confirmation draws its own id. The dialog closes either way; success reloads
// the page, a failure shows in its banner.
export function useArchiving(options: {
  record: () => Archivable | null;
  setArchived: (opId: string, id: Id, version: number, archived: boolean) => Promise<unknown>;
  // The keys of the toasts after archiving and after restoring.
  toasts: { archived: string; restored: string };
  reload: () => Promise<void>;
  banner: Ref<string | null>;
}) {
  const confirmOpen = ref(false);

  async function toggleArchived() {
    const current = options.record();
    if (!current) return;
    const archiving = !current.archived_at;
    try {
      await options.setArchived(newOpId(), current.id, current.version, archiving);
      showToast(translate(archiving ? options.toasts.archived : options.toasts.restored));
      confirmOpen.value = false;
      await options.reload();
    } catch (error) {
      confirmOpen.value = false;
      options.banner.value = errorMessage(error);
    }
  }

  return { confirmOpen, toggleArchived };
}
