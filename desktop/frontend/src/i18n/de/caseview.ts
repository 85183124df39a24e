// The case view. The tab labels come first: the vehicle page builds its tab bar from them.
export default {
  tab_info: 'Info',
  tab_kalkulation: 'Kalkulation',
  tab_arbeiten: 'Arbeiten',
  tab_lack: 'Lack',
  tab_teile: 'Teile',
  tab_fotos: 'Fotos',
  tab_dokumente: 'Dokumente',
  tab_rechnungen: 'Rechnungen & Verlauf',
};
