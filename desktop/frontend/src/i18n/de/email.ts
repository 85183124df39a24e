export default {
  to: 'An',
  to_hint: 'Mehrere Adressen mit Komma trennen.',
  cc: 'Kopie (CC)',
  subject: 'Betreff',
  body: 'Text',
  attachments: 'Anhänge',
  attach_more: 'Weitere Dokumente des Auftrags anhängen',
  preparing: 'Wird vorbereitet …',
  sending: 'Wird gesendet …',
  send: 'Senden',
  sent: 'E-Mail an {to} gesendet',
};
