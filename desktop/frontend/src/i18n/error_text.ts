import { CommandError } from '@/api/command_error';
import { translate } from './texts';

// The text of errors.<prefix><code> when the catalogue has one, else null.
export function optionalErrorText(prefix: string, code: string, values?: Record<string, unknown>): string | null {
  const key = `errors.${prefix}${code}`;
  const text = translate(key, values);
  return text === key ? null : text;
}

export function fieldErrorText(code: string): string {
  return optionalErrorText('field_', code) ?? code;
}

export function fieldLabel(path: string): string {
  const key = `fields.${path}`;
  const text = translate(key);
  return text === key ? path : text;
}

function databaseText(error: CommandError, values: Record<string, unknown>): string {
  switch (error.code) {
    case 'database_in_use':
      return translate('errors.database_in_use');
    case 'lock_failed':
      return translate('errors.lock_failed', values);
    case 'incompatible_database':
      return translate('errors.incompatible_database');
    default:
      return translate('errors.database_corrupt');
  }
}

function emailText(error: CommandError, values: Record<string, unknown>): string {
  if (error.code === 'smtp_rejected') {
    return translate('errors.email_rejected_detail', { text: translate('errors.email_smtp_rejected'), ...values });
  }
  return optionalErrorText('email_', error.code) ?? translate('errors.email_fallback', values);
}

// The text the user sees for any failure. The result is plain text and may echo what the user
// typed (through the back end's message), so it must be shown as text, never as markup.
export function errorMessage(error: unknown): string {
  if (!(error instanceof CommandError)) return translate('errors.unexpected');
  const values = { code: error.code, message: error.message };
  switch (error.kind) {
    case 'validation':
      return translate('errors.validation');
    case 'conflict':
      return translate('errors.conflict');
    case 'not_found':
      return translate('errors.not_found');
    case 'rule':
      return optionalErrorText('rule_', error.code) ?? translate('errors.rule_fallback', values);
    case 'database':
      return databaseText(error, values);
    case 'update':
      return optionalErrorText('update_', error.code) ?? translate('errors.update_fallback', values);
    case 'backup':
      return translate('errors.backup', values);
    case 'io':
      return error.code === 'notices_missing' ? translate('errors.notices_missing') : translate('errors.io', values);
    case 'unavailable':
      return translate('errors.unavailable');
    case 'email':
      return emailText(error, values);
    case 'internal':
      return translate('errors.technical', values);
    default:
      // Every kind has its case above, so a kind added to the list fails the type check here.
      return unhandledKind(error.kind, values);
  }
}

function unhandledKind(_kind: never, values: Record<string, unknown>): string {
  return translate('errors.technical', values);
}

// Field path → text of its first field error, in the order the back end sent them.
export function fieldErrors(error: unknown): Record<string, string> {
  const result: Record<string, string> = {};
  if (!(error instanceof CommandError)) return result;
  for (const { field, code } of error.fields) {
    if (!Object.hasOwn(result, field)) result[field] = fieldErrorText(code);
  }
  return result;
}
