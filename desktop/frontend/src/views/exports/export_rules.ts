// How the export view words the back end's findings and when it lets an export go.
import type { ExportIssue, ExportPreview, ExportRequest } from '@/api/types';
import { todayIso } from '@/format';
import { labelTable, translate } from '@/i18n';

const ISSUE_CODES = [
  'unmapped_tax_code',
  'unmapped_payment_method',
  'unsupported_snapshot_version',
  'no_account_mapping',
  'records_already_exported',
  'cancels_document_from_earlier_period',
] as const;

const issueTexts = labelTable('exports', ISSUE_CODES, 'issue_');

// A code the page does not know yet still tells the user something as itself.
function issueText(code: string): string {
  return Object.hasOwn(issueTexts, code) ? issueTexts[code as (typeof ISSUE_CODES)[number]] : code;
}

const sourcePart = (issue: ExportIssue) => (issue.source ? ` – ${issue.source.reference}` : '');

export function errorLine(issue: ExportIssue): string {
  const detail = issue.detail !== null ? ` ${translate('exports.detail_quoted', { detail: issue.detail })}` : '';
  return `${issueText(issue.code)}${detail}${sourcePart(issue)}`;
}

export function warningLine(issue: ExportIssue): string {
  const detail = issue.detail !== null ? ` (${issue.detail})` : '';
  return `${issueText(issue.code)}${detail}${sourcePart(issue)}`;
}

// From the first of this month to today, payments included.
export function defaultRequest(today: Date): ExportRequest {
  return {
    period_from: todayIso(new Date(today.getFullYear(), today.getMonth(), 1)),
    period_to: todayIso(today),
    include_payments: true,
    confirm_reexport: false,
  };
}

// An export of nothing, of records with errors, or of records exported before without the
// user's say-so would only be refused by the back end.
export function exportAllowed(preview: ExportPreview, confirmReexport: boolean, busy: boolean): boolean {
  if (busy || preview.row_count === 0 || preview.validation.errors.length > 0) return false;
  return preview.previous_exports.length === 0 || confirmReexport;
}
