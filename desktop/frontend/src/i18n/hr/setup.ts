import type de from '../de/setup';

export default {
  db_open_failed: 'Korvanta ne može otvoriti bazu podataka',
  restore_interrupted: 'Vraćanje podataka je prekinuto.',
  database_path: 'Baza podataka: {path}',
  restore_finish: 'Dovrši vraćanje podataka',
  welcome: 'Dobro došli u Korvanta',
  intro: 'Vaši se podaci spremaju isključivo lokalno na ovom računalu. Račun ili internetska veza nisu potrebni.',
  organization_name: 'Naziv obrta',
  organization_placeholder: 'npr. Uzorak Otklanjanje udubljenja',
  owner_name: 'Vaše ime',
  device_name: 'Naziv ovog računala',
  device_hint: 'Prikazuje se u zapisniku promjena.',
  device_default: 'Radionica-PC',
  create_workspace: 'Izradi radni prostor',
} satisfies Record<keyof typeof de, string>;
