import type de from '../de/caseview';

export default {
  tab_info: 'Info',
  tab_kalkulation: 'Kalkulacija',
  tab_arbeiten: 'Radovi',
  tab_lack: 'Lak',
  tab_teile: 'Dijelovi',
  tab_fotos: 'Fotografije',
  tab_dokumente: 'Dokumenti',
  tab_rechnungen: 'Računi i povijest',
} satisfies Record<keyof typeof de, string>;
