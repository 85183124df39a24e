// The tabs of a case, in their order. The vehicle page builds its own tab bar from this table.
import { translate } from '@/i18n';

export const CASE_TAB_KEYS = ['info', 'kalkulation', 'arbeiten', 'lack', 'teile', 'fotos', 'dokumente', 'rechnungen'] as const;

export type CaseTabKey = (typeof CASE_TAB_KEYS)[number];

export interface CaseTab {
  key: CaseTabKey;
  labelKey: string;
  // Looked up at each read, so a change of language shows at once.
  readonly label: string;
}

export const caseTabs: readonly CaseTab[] = Object.freeze(
  CASE_TAB_KEYS.map((key) => {
    const labelKey = `caseview.tab_${key}`;
    return Object.freeze({
      key,
      labelKey,
      get label() {
        return translate(labelKey);
      },
    });
  }),
);

export function isCaseTab(key: unknown): key is CaseTabKey {
  return typeof key === 'string' && (CASE_TAB_KEYS as readonly string[]).includes(key);
}
