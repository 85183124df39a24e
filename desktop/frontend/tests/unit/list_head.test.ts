import { describe, expect, it } from 'vitest';
import { ListHead } from '@/api/list_head';

// The head the scanner gives of `chunks`, fed in order; null when it gives none.
function headOf(chunks: string[], minChars: number, scanLimit?: number): unknown[] | null {
  const scanner = new ListHead(minChars, scanLimit);
  let head: unknown[] | null = null;
  for (const chunk of chunks) {
    const items = scanner.push(chunk);
    if (items) {
      expect(head).toBeNull();
      head = items;
    }
  }
  return head;
}

describe('ListHead', () => {
  it.each<[string, string[], number, unknown[] | null]>([
    ['the elements complete so far', ['[{"a":1},{"a":2},{"a"'], 1, [{ a: 1 }, { a: 2 }]],
    ['an element closed but its comma not yet in', ['[{"a":1},{"a":2}'], 1, [{ a: 1 }, { a: 2 }]],
    ['braces, brackets and commas inside texts', ['[{"a":"},{"},{"a":"x]"},{"a":"[{,"},{"a":"}'], 1, [{ a: '},{' }, { a: 'x]' }, { a: '[{,' }]],
    ['escaped quotes inside a text', ['[{"a":"say \\"},{\\" ok"},{"a":"\\"}'], 1, [{ a: 'say "},{" ok' }]],
    ['a text ending in an escaped backslash', ['[{"a":"c:\\\\"},{"a":"\\\\\\"}]"}'], 1, [{ a: 'c:\\' }, { a: '\\"}]' }]],
    ['an escape cut between two chunks', ['[{"a":"x\\', '"},{"},{"b":2},{"c"'], 1, [{ a: 'x"},{' }, { b: 2 }]],
    ['nested lists and objects inside an element', ['[{"a":[1,{"b":[]}],"c":{}},{"d":[{"e":'], 1, [{ a: [1, { b: [] }], c: {} }]],
    ['texts beyond ASCII', ['[{"a":"Jürgen Weiß 🚗"},{"a":"Škoda'], 1, [{ a: 'Jürgen Weiß 🚗' }]],
    ['white space around and between elements', ['  \n[ {"a":1} ,\n {"a":2}\n, {"a"'], 1, [{ a: 1 }, { a: 2 }]],
    ['plain values as elements', ['[1,"x,]",null,tr'], 1, [1, 'x,]', null]],
    ['nothing before enough is in', ['[{"a":1},', '{"a":2},'], 100, null],
    ['the head once enough is in, later chunks add nothing', ['[{"a":1},', '{"a":2},', '{"a":3},'], 12, [{ a: 1 }, { a: 2 }]],
    ['no element complete in the first chunk: the head when one is', ['[{"a":"long"', '},{"b"'], 1, [{ a: 'long' }]],
    ['an answer complete in one chunk', ['[{"a":1},{"a":2}]'], 1, null],
    ['an answer complete in the chunk that makes it long enough', ['[{"a":1},', '{"a":2}]'], 12, null],
    ['an empty list', ['[]'], 1, null],
    ['no list', ['{"a":[{"b":1},{"b":2},'], 1, null],
    ['a head that is no JSON', ['[{"a":1}x,{"a":2},'], 1, null],
  ])('%s', (_name, chunks, minChars, expected) => {
    expect(headOf(chunks, minChars)).toEqual(expected);
  });

  it.each<[string, string, unknown[] | null]>([
    ['a text that cannot be complete: the elements before the limit', '[{"a":1},{"a":2},{"a":3},{"b"', [{ a: 1 }]],
    ['a text ending in a bracket: scanned whole', '[{"a":1},{"a":2},{"a":[3]', [{ a: 1 }, { a: 2 }]],
    ['a text complete at once', '[{"a":1},{"a":2},{"a":3}] ', null],
  ])('beyond its scan limit, %s', (_name, text, expected) => {
    expect(headOf([text], 1, 10)).toEqual(expected);
  });

  // Cut into three anywhere, a list gives the elements whole at the end of the first part that holds
  // one: an object or a list once it is closed, a plain value once the comma after it is in.
  it.each([
    ['objects', [{ id: 'a', text: 'x},{"y"' }, { id: 'b', n: [1, 2, { z: '\\"' }] }, { id: 'c', text: 'Grüße ]' }, { id: 'd' }]],
    ['plain values', ['a,b', 12, null, '"]', true]],
  ])('gives the elements whole before a cut anywhere in a list of %s', (_name, items: unknown[]) => {
    const text = JSON.stringify(items);
    // Where each element's text ends.
    const ends = items.map((_item, i) => JSON.stringify(items.slice(0, i + 1)).length - 1);
    const whole = (cut: number) =>
      items.filter((item, i) => (typeof item === 'object' && item !== null ? ends[i]! <= cut : ends[i]! < cut)).length;
    for (let first = 0; first < text.length; first++) {
      for (let second = first; second < text.length; second++) {
        const count = whole(first) || whole(second);
        const chunks = [text.slice(0, first), text.slice(first, second), text.slice(second)];
        expect(headOf(chunks, 1), `cut at ${first} and ${second}`).toEqual(count ? items.slice(0, count) : null);
      }
    }
  });
});
