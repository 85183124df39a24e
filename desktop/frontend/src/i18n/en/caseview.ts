import type de from '../de/caseview';

export default {
  tab_info: 'Info',
  tab_kalkulation: 'Calculation',
  tab_arbeiten: 'Works',
  tab_lack: 'Paint',
  tab_teile: 'Parts',
  tab_fotos: 'Photos',
  tab_dokumente: 'Documents',
  tab_rechnungen: 'Invoices & history',
} satisfies Record<keyof typeof de, string>;
