export default {
  home: 'Startseite',
  customers: 'Kunden',
  vehicles: 'Fahrzeuge',
  jobs: 'Aufträge',
  invoices: 'Rechnungen',
  calendar: 'Kalender',
  accounting: 'Buchhaltung',
  settings: 'Einstellungen',
  main_navigation: 'Hauptnavigation',
  update_available: 'Update {version} verfügbar',
  local_only: 'Lokal gespeichert · keine Cloud-Synchronisierung',
};
