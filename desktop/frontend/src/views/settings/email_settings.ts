// Rules of the e-mail tab that read no page state.
import type { EmailSettings } from '@/api/types';

// The usual port follows the encryption, but only from the other one's usual port: a port the
// user chose stays.
export function portFor(security: EmailSettings['security'], port: number): number {
  if (security === 'tls' && port === 587) return 465;
  if (security === 'start_tls' && port === 465) return 587;
  return port;
}

// The document kinds in the order the template switch offers them.
export const TEMPLATE_KINDS = [
  'estimate',
  'repair_order',
  'invoice',
  'cancellation',
  'photo_report',
  'handover',
  'acceptance',
  'reminder',
  'upload',
] as const;
