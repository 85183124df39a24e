export default {
  not_saved_check: 'Nicht gespeichert – bitte prüfen:',
  something_went_wrong: 'Etwas ist schiefgelaufen: {message}',
};
