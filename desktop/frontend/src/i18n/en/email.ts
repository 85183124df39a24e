import type de from '../de/email';

export default {
  to: 'To',
  to_hint: 'Separate several addresses with commas.',
  cc: 'Copy (CC)',
  subject: 'Subject',
  body: 'Text',
  attachments: 'Attachments',
  attach_more: 'Attach further documents of the job',
  preparing: 'Preparing …',
  sending: 'Sending …',
  send: 'Send',
  sent: 'E-mail sent to {to}',
} satisfies Record<keyof typeof de, string>;
