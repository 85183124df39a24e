// The tabs of a case, in their order. The vehicle page builds its own tab bar from this table.
import { translate } from '@/i18n';
import {
  type Icon,
  IconCalculator,
  IconCamera,
  IconFileStack,
  IconFileText,
  IconInfo,
  IconPackage,
  IconPaintbrush,
  IconWrench,
} from '@/icons';

export const CASE_TAB_KEYS = ['info', 'kalkulation', 'arbeiten', 'lack', 'teile', 'fotos', 'dokumente', 'rechnungen'] as const;

export type CaseTabKey = (typeof CASE_TAB_KEYS)[number];

const ICONS: Readonly<Record<CaseTabKey, Icon>> = {
  info: IconInfo,
  kalkulation: IconCalculator,
  arbeiten: IconWrench,
  lack: IconPaintbrush,
  teile: IconPackage,
  fotos: IconCamera,
  dokumente: IconFileStack,
  rechnungen: IconFileText,
};

export interface CaseTab {
  key: CaseTabKey;
  labelKey: string;
  icon: Icon;
  // Looked up at each read, so a change of language shows at once.
  readonly label: string;
}

export const caseTabs: readonly CaseTab[] = Object.freeze(
  CASE_TAB_KEYS.map((key) => {
    const labelKey = `caseview.tab_${key}`;
    return Object.freeze({
      key,
      labelKey,
      icon: ICONS[key],
      get label() {
        return translate(labelKey);
      },
    });
  }),
);

export function isCaseTab(key: unknown): key is CaseTabKey {
  return typeof key === 'string' && (CASE_TAB_KEYS as readonly string[]).includes(key);
}

// The tabs that edit the calculation: a frozen case shows them read-only.
export const CALCULATION_TABS: readonly CaseTabKey[] = ['kalkulation', 'arbeiten', 'lack', 'teile'];
