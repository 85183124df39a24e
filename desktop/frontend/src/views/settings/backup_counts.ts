// The record counts of a backup as the backup tab lists them.
import { labelTable } from '@/i18n';

export const COUNTED_TABLES = ['customer', 'vehicle', 'job', 'issued_document', 'payment', 'accounting_export', 'attachment'] as const;

export const countLabels = labelTable('settings', COUNTED_TABLES, 'count_');

// A table the manifest does not count has no rows.
export function countsOf(recordCounts: Readonly<Record<string, number>>): { table: string; label: string; count: number }[] {
  return COUNTED_TABLES.map((table) => ({ table, label: countLabels[table], count: recordCounts[table] ?? 0 }));
}

// Every count followed by the separator, the last one too.
export const countsLine = (recordCounts: Readonly<Record<string, number>>) =>
  countsOf(recordCounts)
    .map(({ label, count }) => `${label}: ${count} · `)
    .join('')
    .trimEnd();
