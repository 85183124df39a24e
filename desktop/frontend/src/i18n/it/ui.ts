import type de from '../de/ui';

export default {
  not_saved_check: 'Non salvato – controlla:',
  something_went_wrong: 'Qualcosa è andato storto: {message}',
} satisfies Record<keyof typeof de, string>;
