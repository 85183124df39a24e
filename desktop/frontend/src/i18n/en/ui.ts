import type de from '../de/ui';

export default {
  not_saved_check: 'Not saved – please check:',
  something_went_wrong: 'Something went wrong: {message}',
} satisfies Record<keyof typeof de, string>;
