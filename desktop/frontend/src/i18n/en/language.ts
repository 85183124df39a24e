import type de from '../de/language';

export default {
  section: 'Language and region',
  language: 'Language',
  country: 'Country',
  country_value: 'Germany',
  currency: 'Currency',
  currency_value: 'Euro (€)',
  hint: 'Applies to the user interface on this computer. Customer documents (invoices, cost estimates, reminders) stay in German.',
} satisfies Record<keyof typeof de, string>;
