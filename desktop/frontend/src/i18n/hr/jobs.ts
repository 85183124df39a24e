import type de from '../de/jobs';

export default {
  not_assigned_option: '– nije dodijeljeno –',
  employee_left: 'otišao',
  filter_technician: 'Filtriraj po tehničaru',
  all_technicians: 'Svi tehničari',
  not_assigned: 'Nije dodijeljeno',
} satisfies Record<keyof typeof de, string>;
