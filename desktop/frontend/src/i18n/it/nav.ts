import type de from '../de/nav';

export default {
  home: 'Pagina iniziale',
  customers: 'Clienti',
  vehicles: 'Veicoli',
  jobs: 'Commesse',
  invoices: 'Fatture',
  calendar: 'Calendario',
  accounting: 'Contabilità',
  settings: 'Impostazioni',
  main_navigation: 'Navigazione principale',
  update_available: 'Aggiornamento {version} disponibile',
  local_only: 'Salvato in locale · nessuna sincronizzazione cloud',
} satisfies Record<keyof typeof de, string>;
