import { afterEach, describe, expect, it } from 'vitest';
import { catalogues, chooseInitialLanguage, germanLabels, intlLocale, labelTable, locale, setLocale, textTable, translate } from '@/i18n';
import { caseDocumentKind, caseDocumentKinds, customerName, damageTypeOptions, jobStatusLabels, panelLabels } from '@/labels';

afterEach(() => setLocale('de'));

describe('translate', () => {
  it('splits the key at its first dot only', () => {
    expect(translate('fields.lines.tax_code')).toBe('Positionen: Steuer');
    expect(translate('fields.groups.items.unit_price')).toBe('Katalog: Preis');
  });

  it('falls back from the current language to German to the key', () => {
    const english = catalogues.en.common as Record<string, string>;
    const saved = english.save!;
    delete english.save;
    try {
      setLocale('en');
      expect(translate('common.save')).toBe('Speichern');
      expect(translate('common.cancel')).toBe('Cancel');
      expect(translate('common.nirgends')).toBe('common.nirgends');
      expect(translate('nogroup.key')).toBe('nogroup.key');
      expect(translate('nodot')).toBe('nodot');
      expect(translate('common.toString')).toBe('common.toString');
    } finally {
      english.save = saved;
    }
  });

  it('replaces only the placeholders it is given values for', () => {
    expect(translate('errors.rule_fallback', { code: 42 })).toBe('Aktion nicht möglich (42).');
    expect(translate('errors.rule_fallback')).toBe('Aktion nicht möglich ({code}).');
    expect(translate('errors.rule_fallback', { other: 1 })).toBe('Aktion nicht möglich ({code}).');
    expect(translate('errors.email_rejected_detail', { text: 'A' })).toBe('A ({message}).');
  });

  it('does not replace placeholders inside inserted values', () => {
    expect(translate('errors.email_rejected_detail', { text: '{message}', message: 'm' })).toBe('{message} (m).');
  });

  it('follows the current language', () => {
    setLocale('hr');
    expect(translate('nav.customers')).toBe('Kupci');
    setLocale('it');
    expect(translate('common.loading')).toBe('Caricamento …');
    expect(translate('setup.welcome')).toBe('Benvenuto in Korvanta');
  });
});

describe('choosing the language', () => {
  it.each([
    ['en', 'de-DE', 'en'],
    ['fr', 'en-GB', 'en'],
    [null, 'de-AT', 'de'],
    [null, 'hr', 'hr'],
    [null, 'fr-FR', 'de'],
    [null, undefined, 'de'],
    [null, '', 'de'],
    ['xx', 'IT-it', 'it'],
  ])('stored %j and system %j give %s', (stored, system, chosen) => {
    expect(chooseInitialLanguage(stored, system)).toBe(chosen);
  });

  it('stores the choice, sets the page language and the locale tag', () => {
    setLocale('hr');
    expect(locale.value).toBe('hr');
    expect(window.localStorage.getItem('korvanta.locale')).toBe('hr');
    expect(document.documentElement.lang).toBe('hr');
    expect(intlLocale()).toBe('hr-HR');
    setLocale('en');
    expect(intlLocale()).toBe('en-GB');
  });

  it('ignores storage that refuses to write', () => {
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = () => {
      throw new Error('quota');
    };
    try {
      expect(() => setLocale('it')).not.toThrow();
      expect(locale.value).toBe('it');
    } finally {
      Storage.prototype.setItem = setItem;
    }
  });
});

describe('label tables', () => {
  it('lists exactly its keys in order and translates on every read', () => {
    const table = labelTable('labels', ['open', 'paid'], 'payment_');
    expect(Object.keys(table)).toEqual(['open', 'paid']);
    expect(Object.entries(table)).toEqual([
      ['open', 'Offen'],
      ['paid', 'Bezahlt'],
    ]);
    setLocale('en');
    expect(table.open).toBe('Open');
    expect((table as Record<string, string>).overpaid).toBeUndefined();
  });

  it('reads each key as the text of the text key named for it, anew on every read', () => {
    const table = textTable({ assigned_employee_id: 'jobs.technician', scheduled_start: 'jobs.appointment' });
    expect(Object.entries(table)).toEqual([
      ['assigned_employee_id', 'Techniker'],
      ['scheduled_start', 'Termin (Annahme, Besichtigung …)'],
    ]);
    setLocale('en');
    expect(table.scheduled_start).toBe('Appointment (drop-off, inspection …)');
  });

  it('names the enumerations', () => {
    expect(jobStatusLabels.qualitaetskontrolle).toBe('Qualitätskontrolle');
    expect(Object.keys(panelLabels)).toHaveLength(19);
    expect(panelLabels.heckklappe).toBe('Heckklappe / Kofferraumdeckel');
  });

  it('keeps German labels whatever the language', () => {
    setLocale('it');
    expect(germanLabels.paint_blend).toBe('Beilackierung');
    expect(germanLabels.panel_motorhaube).toBe('Motorhaube');
  });

  it('reads case document kinds at the moment of reading', () => {
    expect(caseDocumentKinds.estimate).toEqual({ code: 'KV', label: 'Kostenvoranschlag' });
    setLocale('en');
    expect(caseDocumentKinds.upload.label).toBe('File');
    expect(caseDocumentKind('nothing')).toEqual({ code: null, label: null });
  });

  it('offers the damage types in the current language', () => {
    expect(damageTypeOptions()).toEqual(['Hagelschaden', 'Parkschaden', 'Unfallschaden', 'Vandalismus', 'Sonstiges']);
  });
});

describe('customerName', () => {
  const base = { company_name: null, first_name: null, last_name: null };
  it.each([
    [{ ...base, kind: 'business', company_name: 'Dellen GmbH', last_name: 'Muster' }, 'Dellen GmbH'],
    [{ ...base, kind: 'business' }, ''],
    [{ ...base, kind: 'individual', first_name: 'Anna', last_name: 'Muster' }, 'Anna Muster'],
    [{ ...base, kind: 'individual', last_name: 'Muster', company_name: 'X' }, 'Muster'],
    [{ ...base, kind: 'individual', first_name: '', last_name: 'Muster' }, 'Muster'],
  ] as const)('%j is %j', (customer, name) => {
    expect(customerName(customer)).toBe(name);
  });
});
