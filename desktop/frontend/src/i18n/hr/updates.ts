import type de from '../de/updates';

export default {
  title: 'Ažuriranja',
  up_to_date_toast: 'Korvanta je ažurna',
  not_configured: 'U ovoj verziji automatska ažuriranja nisu postavljena (verzija {version}).',
  available: 'Dostupna je verzija {version}.',
  available_on: 'Dostupna je verzija {version} (objavljena {date}).',
  up_to_date: 'Korvanta {version} je ažurna.',
  check: 'Potraži ažuriranja',
  install: 'Instaliraj ažuriranje',
  signature_note: 'Ažuriranja se instaliraju samo ako je njihov digitalni potpis valjan.',
  prompt_title: 'Dostupno ažuriranje',
  prompt_available: 'Dostupna je Korvanta {version}',
  published_on: 'Objavljeno {date}',
  prompt_hint:
    'Prije instalacije automatski se izrađuje sigurnosna kopija. Zatim se Korvanta ponovno pokreće – prije toga spremite otvorene unose.',
  phase_backup: 'Izrada sigurnosne kopije …',
  phase_download: 'Preuzimanje ažuriranja …',
  phase_download_size: 'Preuzimanje ažuriranja ({size} MB) …',
  phase_install: 'Instalacija ažuriranja. Korvanta se uskoro ponovno pokreće …',
  later: 'Kasnije',
  install_now: 'Instaliraj sada',
} satisfies Record<keyof typeof de, string>;
