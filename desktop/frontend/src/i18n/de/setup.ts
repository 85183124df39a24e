export default {
  db_open_failed: 'Korvanta kann die Datenbank nicht öffnen',
  restore_interrupted: 'Eine Wiederherstellung wurde unterbrochen.',
  database_path: 'Datenbank: {path}',
  restore_finish: 'Wiederherstellung abschließen',
  welcome: 'Willkommen bei Korvanta',
  intro:
    'Ihre Daten werden ausschließlich lokal auf diesem Computer gespeichert. Ein Konto oder eine Internetverbindung ist nicht erforderlich.',
  organization_name: 'Name des Betriebs',
  organization_placeholder: 'z. B. Muster Dellentechnik',
  owner_name: 'Ihr Name',
  device_name: 'Name dieses Computers',
  device_hint: 'Erscheint im Änderungsprotokoll.',
  device_default: 'Werkstatt-PC',
  create_workspace: 'Arbeitsbereich anlegen',
};
