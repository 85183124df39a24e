import type de from '../de/email';

export default {
  to: 'Prima',
  to_hint: 'Više adresa odvojite zarezom.',
  cc: 'Kopija (CC)',
  subject: 'Predmet',
  body: 'Tekst',
  attachments: 'Privici',
  attach_more: 'Priloži ostale dokumente naloga',
  preparing: 'Priprema …',
  sending: 'Slanje …',
  send: 'Pošalji',
  sent: 'E-pošta poslana na {to}',
} satisfies Record<keyof typeof de, string>;
