import type de from '../de/jobs';

export default {
  not_assigned_option: '– not assigned –',
  employee_left: 'left',
  filter_technician: 'Filter by technician',
  all_technicians: 'All technicians',
  not_assigned: 'Not assigned',
} satisfies Record<keyof typeof de, string>;
