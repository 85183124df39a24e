import type de from '../de/calendar';

export default {
  subtitle: 'Appuntamenti e periodi di riparazione delle vostre commesse.',
  previous_month: 'Mese precedente',
  next_month: 'Mese successivo',
  today: 'Oggi',
  appointment: 'Appuntamento',
  repair: 'Riparazione',
  appointment_title: 'Appuntamento {time}: {label}',
  repair_title: 'Riparazione: {label}',
  appointment_at: 'Appuntamento alle {time}',
  repair_range: 'Riparazione {from} – {to}',
  more: '+{count} altri',
  double_click_hint: 'Doppio clic su un giorno: pianifica appuntamento',
  no_appointments: 'Nessun appuntamento.',
  technician: 'Tecnico: {name}',
  change: 'Modifica',
  appointment_this_day: 'Appuntamento in questo giorno',
} satisfies Record<keyof typeof de, string>;
