import type de from '../de/ui';

export default {
  not_saved_check: 'Nije spremljeno – molimo provjerite:',
  something_went_wrong: 'Nešto je pošlo po zlu: {message}',
} satisfies Record<keyof typeof de, string>;
