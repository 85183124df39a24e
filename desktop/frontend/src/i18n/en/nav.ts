import type de from '../de/nav';

export default {
  home: 'Home',
  customers: 'Customers',
  vehicles: 'Vehicles',
  jobs: 'Jobs',
  invoices: 'Invoices',
  calendar: 'Calendar',
  accounting: 'Accounting',
  settings: 'Settings',
  main_navigation: 'Main navigation',
  update_available: 'Update {version} available',
  local_only: 'Stored locally · no cloud sync',
} satisfies Record<keyof typeof de, string>;
