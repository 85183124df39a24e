import type de from '../de/language';

export default {
  section: 'Jezik i regija',
  language: 'Jezik',
  country: 'Država',
  country_value: 'Njemačka',
  currency: 'Valuta',
  currency_value: 'Euro (€)',
  hint: 'Vrijedi za korisničko sučelje na ovom računalu. Dokumenti za kupce (računi, troškovnici, opomene) ostaju na njemačkom.',
} satisfies Record<keyof typeof de, string>;
