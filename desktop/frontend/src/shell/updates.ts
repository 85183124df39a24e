// The update check and installation as the user sees them. One shared record for the page; the
// settings view reads and writes it too.
import { computed, reactive } from 'vue';
import { api } from '@/api/api';
import { listen } from '@/api/transport';
import type { UpdateInfo, UpdatePhase, UpdateProgress } from '@/api/types';
import { errorMessage, intlLocale, translate } from '@/i18n';

export const FIRST_POLL_MS = 5000;
export const POLL_INTERVAL_MS = 21_600_000;

export const updateState = reactive({
  configured: false,
  checked: false,
  available: null as UpdateInfo | null,
  postponed: null as string | null,
  installing: false,
  phase: null as UpdatePhase | null,
  downloaded: 0,
  total: null as number | null,
  error: null as string | null,
});

export async function checkForUpdateNow(): Promise<UpdateInfo | null> {
  const info = await api.checkForUpdate();
  updateState.available = info ?? null;
  updateState.checked = true;
  return info ?? null;
}

function poll() {
  if (updateState.installing) return;
  checkForUpdateNow().catch(() => {
    // A failed background check shows nothing; the next poll tries again.
  });
}

let pollingStarted = false;

// Works once per page load.
export async function startUpdatePolling(): Promise<void> {
  if (pollingStarted) return;
  pollingStarted = true;
  let configured: boolean;
  try {
    configured = (await api.updateStatus()).configured;
  } catch {
    return;
  }
  updateState.configured = configured;
  if (!configured) return;
  setTimeout(poll, FIRST_POLL_MS);
  setInterval(poll, POLL_INTERVAL_MS);
}

// A check that finds a version the user has not put off opens the prompt by itself.
export const updatePromptVisible = computed(
  () =>
    updateState.available !== null &&
    (updateState.installing || updateState.postponed !== updateState.available.version),
);

export function postponeUpdate(): void {
  if (!updateState.installing && updateState.available) updateState.postponed = updateState.available.version;
}

export const updateProgressPercent = computed<number | null>(() => {
  if (updateState.phase === 'install') return 100;
  if (updateState.total !== null && updateState.total > 0) {
    return Math.min(100, Math.round((updateState.downloaded / updateState.total) * 100));
  }
  return null;
});

export const updatePhaseText = computed(() => {
  switch (updateState.phase) {
    case 'backup':
      return translate('updates.phase_backup');
    case 'download':
      return updateState.total !== null
        ? translate('updates.phase_download_size', { size: (updateState.total / 1024 / 1024).toFixed(1) })
        : translate('updates.phase_download');
    case 'install':
      return translate('updates.phase_install');
    default:
      return '';
  }
});

export async function installUpdateNow(): Promise<void> {
  updateState.installing = true;
  updateState.error = null;
  updateState.phase = 'backup';
  updateState.downloaded = 0;
  updateState.total = null;
  // Subscribed before the call, so no progress of this installation is missed.
  const unlisten = listen<UpdateProgress>('update-progress', (progress) => {
    updateState.phase = progress.phase;
    updateState.downloaded = progress.downloaded;
    updateState.total = progress.total ?? null;
  });
  try {
    await api.installUpdate();
  } catch (error) {
    updateState.error = errorMessage(error);
    updateState.installing = false;
    updateState.phase = null;
  } finally {
    unlisten();
  }
}

export function formatUnixDate(seconds: number | null | undefined): string {
  if (seconds === null || seconds === undefined) return '–';
  return new Intl.DateTimeFormat(intlLocale(), { day: '2-digit', month: '2-digit', year: 'numeric' }).format(
    new Date(seconds * 1000),
  );
}
