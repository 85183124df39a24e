// The workshop calendar.
export default {
  subtitle: 'Termine und Reparaturzeiträume Ihrer Aufträge.',
  previous_month: 'Vorheriger Monat',
  next_month: 'Nächster Monat',
  today: 'Heute',
  appointment: 'Termin',
  repair: 'Reparatur',
  appointment_title: 'Termin {time}: {label}',
  repair_title: 'Reparatur: {label}',
  appointment_at: 'Termin {time} Uhr',
  repair_range: 'Reparatur {from} – {to}',
  more: '+{count} weitere',
  double_click_hint: 'Doppelklick auf einen Tag: Termin planen',
  no_appointments: 'Keine Termine.',
  technician: 'Techniker: {name}',
  change: 'Ändern',
  appointment_this_day: 'Termin an diesem Tag',
};
