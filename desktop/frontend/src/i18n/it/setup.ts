import type de from '../de/setup';

export default {
  db_open_failed: 'Korvanta non riesce ad aprire il database',
  restore_interrupted: 'Un ripristino è stato interrotto.',
  database_path: 'Database: {path}',
  restore_finish: 'Completa il ripristino',
  welcome: 'Benvenuto in Korvanta',
  intro:
    'I tuoi dati vengono salvati esclusivamente in locale su questo computer. Non sono necessari un account o una connessione a Internet.',
  organization_name: "Nome dell'azienda",
  organization_placeholder: 'ad es. Carrozzeria Esempio',
  owner_name: 'Il tuo nome',
  device_name: 'Nome di questo computer',
  device_hint: 'Compare nel registro delle modifiche.',
  device_default: 'PC officina',
  create_workspace: 'Crea area di lavoro',
} satisfies Record<keyof typeof de, string>;
