// Unexpected errors anywhere in the page: one toast and one log line per distinct text within 5 s.
import type { App } from 'vue';
import { api } from '@/api/api';
import { errorMessage, translate } from '@/i18n';
import { showToast } from './toasts';

export const REPEAT_WINDOW_MS = 5000;
const MAX_LOGGED = 500;

let lastReported = { text: '', at: 0 };

export function describeError(error: unknown): string {
  let text: string;
  if (error instanceof Error) {
    text = `${error.name}: ${error.message}`;
    const line = (error.stack ?? '').split('\n').find((entry) => entry.includes('/src/'));
    if (line) text += ` (${line.trim()})`;
  } else {
    text = String(error);
  }
  return text.slice(0, MAX_LOGGED);
}

export function reportError(error: unknown, now: number = Date.now()): void {
  const text = errorMessage(error);
  if (text === lastReported.text && now - lastReported.at < REPEAT_WINDOW_MS) return;
  lastReported = { text, at: now };
  showToast(translate('ui.something_went_wrong', { message: text }), 'error');
  api.logFrontendError(describeError(error)).catch(() => {
    // The log is out of reach; the toast has been shown.
  });
}

// The browser's notice that a size observer left a change for the next frame: nothing failed, so
// nothing is shown or logged. It comes as an error event without an error, in these words.
const RESIZE_OBSERVER_NOTICE = 'ResizeObserver loop completed with undelivered notifications';

function isBrowserNotice(event: Pick<ErrorEvent, 'error' | 'message'>): boolean {
  return event.error == null && event.message.replace(/\.$/, '') === RESIZE_OBSERVER_NOTICE;
}

export function installErrorHandlers(app: App): void {
  app.config.errorHandler = (error) => reportError(error);
  window.addEventListener('unhandledrejection', (event) => reportError(event.reason));
  window.addEventListener('error', (event) => {
    if (!isBrowserNotice(event)) reportError(event.error ?? event.message);
  });
}
