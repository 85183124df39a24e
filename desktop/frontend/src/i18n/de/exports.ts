export default {
  title: 'Buchhaltung',
  settings_notice: 'Der Buchhaltungsexport (Menü {menu}) erstellt eine allgemeine CSV-Buchungsliste. Ein {datev} folgt, sobald Beraternummer, Mandantennummer, Kontenrahmen und Importweg mit Ihrem Steuerberater abgestimmt sind.',
  datev_export: 'DATEV-Export',
  mapping_title: 'Kontenzuordnung (optional)',
  mapping_hint: 'Kontonummern laut Ihrem Kontenrahmen. Bitte mit Ihrem Steuerberater abstimmen. Korvanta gibt keine Konten vor.',
  receivables_account: 'Forderungskonto',
  revenue_account: 'Erlöskonto: {label}',
  payment_account: 'Konto Zahlungsart: {label}',
  save_mapping: 'Kontenzuordnung speichern',
  mapping_saved: 'Kontenzuordnung gespeichert',
};
