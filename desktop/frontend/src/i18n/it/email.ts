import type de from '../de/email';

export default {
  to: 'A',
  to_hint: 'Separare più indirizzi con una virgola.',
  cc: 'Copia (CC)',
  subject: 'Oggetto',
  body: 'Testo',
  attachments: 'Allegati',
  attach_more: 'Allega altri documenti della commessa',
  preparing: 'Preparazione …',
  sending: 'Invio …',
  send: 'Invia',
  sent: 'E-mail inviata a {to}',
} satisfies Record<keyof typeof de, string>;
