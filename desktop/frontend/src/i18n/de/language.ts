export default {
  section: 'Sprache und Region',
  language: 'Sprache',
  country: 'Land',
  country_value: 'Deutschland',
  currency: 'Währung',
  currency_value: 'Euro (€)',
  hint: 'Gilt für die Bedienoberfläche auf diesem Computer. Kundendokumente (Rechnungen, Kostenvoranschläge, Mahnungen) bleiben deutsch.',
};
