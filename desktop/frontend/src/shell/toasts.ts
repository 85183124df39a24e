import { reactive } from 'vue';

export type ToastTone = 'success' | 'error' | 'info';

export interface Toast {
  id: number;
  tone: ToastTone;
  text: string;
}

// One list for the page, oldest first.
export const toasts = reactive<Toast[]>([]);
let nextId = 1;

export function showToast(text: string, tone: ToastTone = 'success'): number {
  const id = nextId++;
  toasts.push({ id, tone, text });
  // Not cancelled when a toast is closed early: removing an id that is gone does nothing.
  setTimeout(() => dismissToast(id), tone === 'error' ? 8000 : 4000);
  return id;
}

export function dismissToast(id: number): void {
  const index = toasts.findIndex((toast) => toast.id === id);
  if (index >= 0) toasts.splice(index, 1);
}
