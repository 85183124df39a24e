import type de from '../de/nav';

export default {
  home: 'Početna',
  customers: 'Kupci',
  vehicles: 'Vozila',
  jobs: 'Nalozi',
  invoices: 'Računi',
  calendar: 'Kalendar',
  accounting: 'Knjigovodstvo',
  settings: 'Postavke',
  main_navigation: 'Glavna navigacija',
  update_available: 'Dostupno ažuriranje {version}',
  local_only: 'Spremljeno lokalno · bez sinkronizacije u oblaku',
} satisfies Record<keyof typeof de, string>;
