import { afterEach, describe, expect, it } from 'vitest';
import { CommandError, type ErrorKind, toCommandError } from '@/api/command_error';
import { errorMessage, fieldErrorText, fieldErrors, fieldLabel, optionalErrorText, setLocale } from '@/i18n';

afterEach(() => setLocale('de'));

const error = (kind: ErrorKind, code: string, message = 'technical text') => new CommandError({ kind, code, message });

describe('errorMessage', () => {
  it.each([
    ['validation', 'validation_failed', 'Bitte die markierten Felder prüfen.'],
    ['conflict', 'conflict', 'Der Datensatz wurde inzwischen geändert. Bitte neu laden und erneut bearbeiten.'],
    ['not_found', 'not_found', 'Der Datensatz wurde nicht gefunden.'],
    ['rule', 'catalog_not_empty', 'Der Katalog enthält bereits Einträge.'],
    ['rule', 'workspace_already_initialized', 'Der Arbeitsbereich ist bereits eingerichtet.'],
    ['rule', 'no_such_rule', 'Aktion nicht möglich (no_such_rule).'],
    ['database', 'database_in_use', 'Korvanta ist bereits geöffnet. Bitte das vorhandene Fenster verwenden.'],
    ['database', 'lock_failed', 'Der Datenordner ist nicht beschreibbar (technical text).'],
    ['database', 'incompatible_database', 'Die Datenbank stammt von einer neueren Korvanta-Version oder wurde verändert.'],
    ['database', 'corrupt_database', 'Die Datenbank ist beschädigt. Bitte eine Datensicherung wiederherstellen.'],
    ['database', 'anything', 'Die Datenbank ist beschädigt. Bitte eine Datensicherung wiederherstellen.'],
    ['update', 'update_server_unreachable', 'Der Update-Server ist nicht erreichbar. Bitte Internetverbindung prüfen.'],
    ['update', 'no_update', 'Es ist kein Update verfügbar.'],
    ['update', 'update_failed', 'Update fehlgeschlagen (technical text).'],
    ['backup', 'backup_failed', 'Datensicherung: technical text'],
    ['io', 'notices_missing', 'Die Lizenzhinweise sind in dieser Entwicklungsversion nicht enthalten.'],
    ['io', 'write_failed', 'Datei konnte nicht geöffnet oder gespeichert werden (technical text).'],
    ['unavailable', 'database_unavailable', 'Die Datenbank ist nicht geöffnet.'],
    ['email', 'smtp_rejected', 'Der Mailserver hat die Nachricht abgelehnt (technical text).'],
    ['email', 'smtp_auth_failed', 'Der Mailserver hat die Anmeldung abgelehnt. Bitte Benutzername und Passwort prüfen.'],
    ['email', 'something_else', 'E-Mail konnte nicht gesendet werden (technical text).'],
    ['internal', 'internal', 'Technischer Fehler: technical text'],
    ['internal', 'pdf_render_failed', 'Technischer Fehler: technical text'],
  ] satisfies [ErrorKind, string, string][])('%s/%s shows %j', (kind, code, text) => {
    expect(errorMessage(error(kind, code))).toBe(text);
  });

  it('shows a kind the back end is not known to send as a technical failure', () => {
    const failure = toCommandError({ kind: 'strange', code: 'x', message: 'technical text' });
    expect(failure).toMatchObject({ kind: 'internal', code: 'x' });
    expect(errorMessage(failure)).toBe('Technischer Fehler: technical text');
  });

  it.each([[new Error('boom')], ['text'], [null], [{ kind: 'rule', code: 'job_frozen' }]])(
    '%j, which is no CommandError, is unexpected',
    (value) => {
      expect(errorMessage(value)).toBe('Unerwarteter Fehler. Bitte erneut versuchen.');
    },
  );

  it('inserts a message with braces as it stands', () => {
    expect(errorMessage(error('backup', 'backup_failed', 'disk {full} <b>'))).toBe('Datensicherung: disk {full} <b>');
  });

  it('speaks the current language', () => {
    setLocale('en');
    expect(errorMessage(error('rule', 'nope'))).toBe('Action not possible (nope).');
    setLocale('hr');
    expect(errorMessage(error('rule', 'nope'))).toBe('Radnja nije moguća (nope).');
    setLocale('it');
    expect(errorMessage(error('rule', 'nope'))).toBe('Azione non possibile (nope).');
  });
});

describe('field errors', () => {
  it('maps each path to the text of its first error, codes without text unchanged', () => {
    const failure = new CommandError({
      kind: 'validation',
      code: 'validation_failed',
      message: 'invalid',
      fields: [
        { field: 'items.description', code: 'required' },
        { field: 'items.description', code: 'too_long' },
        { field: 'vin', code: 'not_a_known_code' },
      ],
    });
    expect(fieldErrors(failure)).toEqual({ 'items.description': 'Pflichtfeld', vin: 'not_a_known_code' });
    expect(Object.keys(fieldErrors(failure))).toEqual(['items.description', 'vin']);
  });

  it('is empty for anything but a CommandError', () => {
    expect(fieldErrors(new Error('x'))).toEqual({});
    expect(fieldErrors({ kind: 'validation', code: 'x', fields: [{ field: 'a', code: 'required' }] })).toEqual({});
  });

  it('names field paths by their label, else by the path', () => {
    expect(fieldLabel('items.description')).toBe('Position: Beschreibung');
    expect(fieldLabel('organization_name')).toBe('Name des Betriebs');
    expect(fieldLabel('no.such.path')).toBe('no.such.path');
  });

  it('finds optional texts only where the catalogue has them', () => {
    expect(fieldErrorText('before_repair_start')).toBe('Liegt vor dem Reparaturbeginn');
    expect(optionalErrorText('email_', 'attachment_mismatch')).toBe('Ein Anhang gehört zu einem anderen Auftrag.');
    expect(optionalErrorText('update_', 'update_failed')).toBeNull();
  });
});
