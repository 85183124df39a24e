import type { Icon } from '@/icons';
import {
  IconCalendarDays,
  IconCar,
  IconClipboardList,
  IconFileText,
  IconHouse,
  IconLandmark,
  IconSettings,
  IconUsers,
} from '@/icons';

export interface NavEntry {
  path: string;
  textKey: string;
  icon: Icon;
}

// The sidebar, top to bottom. An entry is current only on its own route; detail routes such as
// /kunden/:id highlight none.
export const NAV_ENTRIES: readonly NavEntry[] = [
  { path: '/', textKey: 'nav.home', icon: IconHouse },
  { path: '/kunden', textKey: 'nav.customers', icon: IconUsers },
  { path: '/fahrzeuge', textKey: 'nav.vehicles', icon: IconCar },
  { path: '/auftraege', textKey: 'nav.jobs', icon: IconClipboardList },
  { path: '/rechnungen', textKey: 'nav.invoices', icon: IconFileText },
  { path: '/kalender', textKey: 'nav.calendar', icon: IconCalendarDays },
  { path: '/buchhaltung', textKey: 'nav.accounting', icon: IconLandmark },
  { path: '/einstellungen', textKey: 'nav.settings', icon: IconSettings },
];

export function currentEntry(path: string): NavEntry | undefined {
  return NAV_ENTRIES.find((entry) => entry.path === path);
}
