import type { App } from 'vue';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CommandError } from '@/api/command_error';
import { fromDateTimeLocal, toDateTimeLocal } from '@/components/datetime_local';
import { employeeName, matchesEmployeeFilter } from '@/components/employees';
import { liftAbove } from '@/shell/bottom_bar';
import { NAV_ENTRIES, currentEntry } from '@/shell/navigation';
import { Rejection, stubIpc } from './ipc_stub';

beforeEach(() => vi.resetModules());
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('toasts', () => {
  it('counts ids up, keeps creation order and removes errors after 8 s, others after 4 s', async () => {
    vi.useFakeTimers();
    const { showToast, dismissToast, toasts } = await import('@/shell/toasts');
    const saved = showToast('Gespeichert');
    const failed = showToast('Fehler', 'error');
    expect(failed).toBe(saved + 1);
    expect(toasts.map((toast) => [toast.text, toast.tone])).toEqual([
      ['Gespeichert', 'success'],
      ['Fehler', 'error'],
    ]);
    vi.advanceTimersByTime(4000);
    expect(toasts.map((toast) => toast.id)).toEqual([failed]);
    dismissToast(saved);
    vi.advanceTimersByTime(4000);
    expect(toasts).toEqual([]);
  });
});

describe('toasts keep clear of the bars at the bottom', () => {
  // The stack at its own place: 384 px wide at the right, its bottom 16 px above a 768 px window.
  const stack = { left: 966, right: 1350, top: 600, bottom: 752 };
  const bar = (left: number, right: number, top: number, bottom: number) => ({ left, right, top, bottom });
  it.each([
    ['no bar', [], 0],
    ['a bar stuck at the bottom under the stack rises it above, with the gap', [bar(272, 1334, 690, 768)], 752 - 690 + 8],
    ['a bar beside the stack leaves it alone', [bar(272, 900, 690, 768)], 0],
    ['a bar higher up than the stack reaches leaves it alone', [bar(272, 1334, 300, 380)], 0],
    ['a bar the stack reaches into from below', [bar(272, 1334, 560, 620)], 752 - 560 + 8],
    ['a bar hidden, of no height', [bar(272, 1334, 0, 0)], 0],
    ['clearing one bar puts it over the next: above both', [bar(272, 1334, 690, 768), bar(272, 1334, 500, 560)], 752 - 500 + 8],
  ])('%s', (_case, bars, lift) => {
    expect(liftAbove(stack, bars, 8)).toBe(lift);
  });
});

describe('reportError', () => {
  it('shows one toast and logs one line per distinct text within 5 s', async () => {
    const ipc = stubIpc({ log_frontend_error: () => null });
    const { reportError } = await import('@/shell/error_reporting');
    const { toasts } = await import('@/shell/toasts');
    // The same module instance as the reporting code, which the reset gave a fresh one.
    const { CommandError } = await import('@/api/command_error');
    const failure = new CommandError({ kind: 'rule', code: 'job_frozen', message: 'frozen' });
    reportError(failure, 10_000);
    reportError(failure, 14_999);
    reportError(new Error('boom'), 14_999);
    reportError(failure, 19_999);
    await flush();
    expect(toasts.map((toast) => [toast.tone, toast.text])).toEqual([
      ['error', 'Etwas ist schiefgelaufen: Abgerechnete oder stornierte Aufträge können nicht mehr bearbeitet werden.'],
      ['error', 'Etwas ist schiefgelaufen: Unerwarteter Fehler. Bitte erneut versuchen.'],
      ['error', 'Etwas ist schiefgelaufen: Abgerechnete oder stornierte Aufträge können nicht mehr bearbeitet werden.'],
    ]);
    expect(ipc.calls.map((call) => call.args.message)).toEqual(['Error: frozen', expect.stringMatching(/^Error: boom/), 'Error: frozen']);
  });

  it('ignores a log that cannot be written', async () => {
    stubIpc({ log_frontend_error: () => { throw new Rejection({ kind: 'io', code: 'log_unavailable', message: 'x' }); } });
    const { reportError } = await import('@/shell/error_reporting');
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    reportError('plain');
    await flush();
    await flush();
    process.off('unhandledRejection', unhandled);
    expect(unhandled).not.toHaveBeenCalled();
  });

  it('passes over the size observer notice of the window, and reports an error event that carries an error', async () => {
    const ipc = stubIpc({ log_frontend_error: () => null });
    const { installErrorHandlers } = await import('@/shell/error_reporting');
    const { toasts } = await import('@/shell/toasts');
    installErrorHandlers({ config: {} } as App);
    const notice = 'ResizeObserver loop completed with undelivered notifications';
    window.dispatchEvent(new ErrorEvent('error', { message: `${notice}.` }));
    window.dispatchEvent(new ErrorEvent('error', { message: notice }));
    await flush();
    expect(toasts).toEqual([]);
    // The same words thrown by the page's own code are a failure.
    window.dispatchEvent(new ErrorEvent('error', { message: 'Uncaught Error', error: new Error(notice) }));
    await flush();
    expect(toasts.map((toast) => toast.text)).toEqual(['Etwas ist schiefgelaufen: Unerwarteter Fehler. Bitte erneut versuchen.']);
    expect(ipc.calls.map((call) => call.args.message)).toEqual([expect.stringMatching(/^Error: ResizeObserver loop completed/)]);
  });

  it('describes errors by name, message and the first line from the sources, at most 500 characters', async () => {
    const { describeError } = await import('@/shell/error_reporting');
    const error = new TypeError('x is undefined');
    error.stack = 'TypeError: x is undefined\n    at f (node_modules/vue.js:1:1)\n    at g (http://h/src/views/X.vue:12:3)\n';
    expect(describeError(error)).toBe('TypeError: x is undefined (at g (http://h/src/views/X.vue:12:3))');
    expect(describeError(new Error('y'.repeat(600)))).toHaveLength(500);
    expect(describeError(42)).toBe('42');
    expect(describeError(new CommandError({ kind: 'rule', code: 'c', message: 'm' })).startsWith('Error: m')).toBe(true);
  });
});

describe('update check', () => {
  it('never checks when no update endpoint is configured', async () => {
    vi.useFakeTimers();
    const ipc = stubIpc({ update_status: () => ({ configured: false, current_version: '0.4.0' }) });
    const { startUpdatePolling, updateState } = await import('@/shell/updates');
    await startUpdatePolling();
    await vi.advanceTimersByTimeAsync(30_000_000);
    expect(ipc.calls.map((call) => call.command)).toEqual(['update_status']);
    expect(updateState.configured).toBe(false);
  });

  it('polls 5 s after the status and then every 6 hours, once per page', async () => {
    vi.useFakeTimers();
    const ipc = stubIpc({
      update_status: () => ({ configured: true, current_version: '0.4.0' }),
      check_for_update: () => null,
    });
    const { startUpdatePolling } = await import('@/shell/updates');
    await startUpdatePolling();
    await startUpdatePolling();
    const checks = () => ipc.calls.filter((call) => call.command === 'check_for_update').length;
    await vi.advanceTimersByTimeAsync(4999);
    expect(checks()).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(checks()).toBe(1);
    await vi.advanceTimersByTimeAsync(21_600_000 - 5000);
    expect(checks()).toBe(2);
    expect(ipc.calls.filter((call) => call.command === 'update_status')).toHaveLength(1);
  });

  it('opens the prompt for a version not put off, and again for a newer one', async () => {
    let offered = '0.5.0';
    stubIpc({ check_for_update: () => ({ version: offered, date: null, notes: null }) });
    const { checkForUpdateNow, postponeUpdate, updatePromptVisible, updateState } = await import('@/shell/updates');
    await checkForUpdateNow();
    expect(updateState.checked).toBe(true);
    expect(updatePromptVisible.value).toBe(true);
    postponeUpdate();
    expect(updatePromptVisible.value).toBe(false);
    expect(updateState.available?.version).toBe('0.5.0');
    await checkForUpdateNow();
    expect(updatePromptVisible.value).toBe(false);
    offered = '0.5.1';
    await checkForUpdateNow();
    expect(updatePromptVisible.value).toBe(true);
  });

  it('does not poll while an installation runs', async () => {
    vi.useFakeTimers();
    const ipc = stubIpc({
      update_status: () => ({ configured: true, current_version: '0.4.0' }),
      check_for_update: () => ({ version: '0.5.0', date: null, notes: null }),
      install_update: () => new Promise(() => {}),
    });
    const { installUpdateNow, startUpdatePolling } = await import('@/shell/updates');
    void installUpdateNow();
    await startUpdatePolling();
    await vi.advanceTimersByTimeAsync(5000);
    expect(ipc.calls.map((call) => call.command)).toEqual(['install_update', 'update_status']);
  });

  it('follows the progress events of an installation and shows its phase', async () => {
    stubIpc({ install_update: () => new Promise(() => {}) });
    const { installUpdateNow, updatePhaseText, updateProgressPercent, updateState } = await import('@/shell/updates');
    void installUpdateNow();
    expect(updateState).toMatchObject({ installing: true, phase: 'backup', downloaded: 0, total: null, error: null });
    expect(updatePhaseText.value).toBe('Datensicherung wird erstellt …');
    expect(updateProgressPercent.value).toBeNull();
    const emit = (detail: unknown) => window.dispatchEvent(new CustomEvent('korvanta:update-progress', { detail }));
    emit({ phase: 'download', downloaded: 5_242_880, total: 10_485_760 });
    expect(updatePhaseText.value).toBe('Update wird geladen (10.0 MB) …');
    expect(updateProgressPercent.value).toBe(50);
    emit({ phase: 'download', downloaded: 7, total: null });
    expect(updatePhaseText.value).toBe('Update wird geladen …');
    expect(updateProgressPercent.value).toBeNull();
    emit({ phase: 'install', downloaded: 7, total: null });
    expect(updateProgressPercent.value).toBe(100);
  });

  it('returns to idle with the error after a failed installation and stops listening', async () => {
    stubIpc({
      install_update: () => {
        throw new Rejection({ kind: 'update', code: 'update_failed', message: 'signature invalid' });
      },
    });
    const { installUpdateNow, updateState } = await import('@/shell/updates');
    updateState.available = { version: '0.5.0', date: null, notes: null };
    await installUpdateNow();
    expect(updateState).toMatchObject({ installing: false, phase: null, error: 'Update fehlgeschlagen (signature invalid).' });
    expect(updateState.available?.version).toBe('0.5.0');
    window.dispatchEvent(new CustomEvent('korvanta:update-progress', { detail: { phase: 'download', downloaded: 1, total: 2 } }));
    expect(updateState.phase).toBeNull();
  });

  it('formats publication dates and none', async () => {
    const { formatUnixDate } = await import('@/shell/updates');
    expect(formatUnixDate(null)).toBe('–');
    expect(formatUnixDate(Date.UTC(2026, 5, 15, 12) / 1000)).toBe('15.06.2026');
  });
});

describe('navigation', () => {
  it('highlights only an entry whose own route is current', () => {
    expect(NAV_ENTRIES.map((entry) => entry.path)).toEqual([
      '/',
      '/kunden',
      '/fahrzeuge',
      '/auftraege',
      '/rechnungen',
      '/kalender',
      '/buchhaltung',
      '/einstellungen',
    ]);
    expect(currentEntry('/kunden')?.textKey).toBe('nav.customers');
    expect(currentEntry('/')?.textKey).toBe('nav.home');
    for (const detail of ['/kunden/1', '/fahrzeuge/neu', '/auftraege/x', '/rechnungen/entwurf/x', '/rechnungen/beleg/x']) {
      expect(currentEntry(detail)).toBeUndefined();
    }
  });
});

describe('employee helpers', () => {
  it.each([
    [{ assigned_employee_id: 'e1' }, '', true],
    [{ assigned_employee_id: null }, '', true],
    [{ assigned_employee_id: null }, 'none', true],
    [{ assigned_employee_id: 'e1' }, 'none', false],
    [{ assigned_employee_id: 'e1' }, 'e1', true],
    [{ assigned_employee_id: 'e2' }, 'e1', false],
  ])('job %j matches filter %j: %s', (job, filter, matches) => {
    expect(matchesEmployeeFilter(job, filter)).toBe(matches);
  });

  it('joins the present names', () => {
    expect(employeeName({ first_name: null, last_name: 'Kovač' })).toBe('Kovač');
    expect(employeeName({ first_name: 'Ana', last_name: 'Kovač' })).toBe('Ana Kovač');
  });
});

describe('date-and-time inputs', () => {
  it('round-trips a local date and time', () => {
    const local = fromDateTimeLocal('2026-07-14T09:05');
    expect(local).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(toDateTimeLocal(local)).toBe('2026-07-14T09:05');
  });

  it.each([[''], [null], ['not a time'], ['2026-02-30T10:00'], ['2026-07-14T25:00'], ['2026-07-14']])(
    'reads %j as null',
    (text) => {
      expect(fromDateTimeLocal(text)).toBeNull();
    },
  );

  it.each([[''], [null], ['garbage']])('shows %j as the empty text', (timestamp) => {
    expect(toDateTimeLocal(timestamp)).toBe('');
  });
});
