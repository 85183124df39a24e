import { beforeEach } from 'vitest';
import { setLocale } from '@/i18n';

// Tests read German texts unless they switch; the test browser itself reports English.
beforeEach(() => setLocale('de'));
