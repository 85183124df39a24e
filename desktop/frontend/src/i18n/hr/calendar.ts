import type de from '../de/calendar';

export default {
  subtitle: 'Termini i razdoblja popravka vaših naloga.',
  previous_month: 'Prethodni mjesec',
  next_month: 'Sljedeći mjesec',
  today: 'Danas',
  appointment: 'Termin',
  repair: 'Popravak',
  appointment_title: 'Termin {time}: {label}',
  repair_title: 'Popravak: {label}',
  appointment_at: 'Termin u {time} h',
  repair_range: 'Popravak {from} – {to}',
  more: '+{count} više',
  double_click_hint: 'Dvostruki klik na dan: zakaži termin',
  no_appointments: 'Nema termina.',
  technician: 'Tehničar: {name}',
  change: 'Promijeni',
  appointment_this_day: 'Termin na ovaj dan',
} satisfies Record<keyof typeof de, string>;
