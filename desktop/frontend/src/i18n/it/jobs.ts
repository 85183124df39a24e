import type de from '../de/jobs';

export default {
  not_assigned_option: '– non assegnato –',
  employee_left: 'uscito',
  filter_technician: 'Filtra per tecnico',
  all_technicians: 'Tutti i tecnici',
  not_assigned: 'Non assegnato',
} satisfies Record<keyof typeof de, string>;
