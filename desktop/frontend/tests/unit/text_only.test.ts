import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.(vue|ts)$/.test(entry.name) ? [path] : [];
  });
}

// Error texts echo what the user typed (through the back end's messages); nothing in the page
// may turn text into markup.
describe('the page inserts text, never markup', () => {
  it('has no source that sets HTML', () => {
    const markup = /v-html|innerHTML|outerHTML|insertAdjacentHTML|document\.write/;
    const offenders = sources(join(__dirname, '../../src')).filter((path) => markup.test(readFileSync(path, 'utf8')));
    expect(offenders).toEqual([]);
  });
});
