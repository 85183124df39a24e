import type de from '../de/caseview';

export default {
  tab_info: 'Info',
  tab_kalkulation: 'Calcolo',
  tab_arbeiten: 'Lavori',
  tab_lack: 'Verniciatura',
  tab_teile: 'Ricambi',
  tab_fotos: 'Foto',
  tab_dokumente: 'Documenti',
  tab_rechnungen: 'Fatture e cronologia',
} satisfies Record<keyof typeof de, string>;
