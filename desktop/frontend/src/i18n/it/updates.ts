import type de from '../de/updates';

export default {
  title: 'Aggiornamenti',
  up_to_date_toast: 'Korvanta è aggiornato',
  not_configured: 'In questa versione gli aggiornamenti automatici non sono configurati (versione {version}).',
  available: 'È disponibile la versione {version}.',
  available_on: 'È disponibile la versione {version} (pubblicata il {date}).',
  up_to_date: 'Korvanta {version} è aggiornato.',
  check: 'Cerca aggiornamenti',
  install: 'Installa aggiornamento',
  signature_note: 'Gli aggiornamenti vengono installati solo se la loro firma digitale è valida.',
  prompt_title: 'Aggiornamento disponibile',
  prompt_available: 'Korvanta {version} è disponibile',
  published_on: 'Pubblicato il {date}',
  prompt_hint:
    "Prima dell'installazione viene creato automaticamente un backup. Poi Korvanta si riavvia – salva prima i dati inseriti.",
  phase_backup: 'Creazione del backup …',
  phase_download: "Download dell'aggiornamento …",
  phase_download_size: "Download dell'aggiornamento ({size} MB) …",
  phase_install: "Installazione dell'aggiornamento. Korvanta si riavvierà a breve …",
  later: 'Più tardi',
  install_now: 'Installa ora',
} satisfies Record<keyof typeof de, string>;
