import type de from '../de/calendar';

export default {
  subtitle: 'Appointments and repair periods of your jobs.',
  previous_month: 'Previous month',
  next_month: 'Next month',
  today: 'Today',
  appointment: 'Appointment',
  repair: 'Repair',
  appointment_title: 'Appointment {time}: {label}',
  repair_title: 'Repair: {label}',
  appointment_at: 'Appointment at {time}',
  repair_range: 'Repair {from} – {to}',
  more: '+{count} more',
  double_click_hint: 'Double-click a day: plan an appointment',
  no_appointments: 'No appointments.',
  technician: 'Technician: {name}',
  change: 'Change',
  appointment_this_day: 'Appointment on this day',
} satisfies Record<keyof typeof de, string>;
