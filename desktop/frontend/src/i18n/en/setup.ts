import type de from '../de/setup';

export default {
  db_open_failed: 'Korvanta cannot open the database',
  restore_interrupted: 'A restore was interrupted.',
  database_path: 'Database: {path}',
  restore_finish: 'Finish restore',
  welcome: 'Welcome to Korvanta',
  intro: 'Your data is stored only locally on this computer. No account or internet connection is required.',
  organization_name: 'Business name',
  organization_placeholder: 'e.g. Sample Dent Repair',
  owner_name: 'Your name',
  device_name: 'Name of this computer',
  device_hint: 'Appears in the change log.',
  device_default: 'Workshop PC',
  create_workspace: 'Create workspace',
} satisfies Record<keyof typeof de, string>;
