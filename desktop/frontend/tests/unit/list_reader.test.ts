import { describe, expect, it } from 'vitest';
import { ListReader } from '@/api/list_reader';

// The head the reader gives of `chunks`, fed in order; null when it gives none.
function headOf(chunks: string[], minChars: number): unknown[] | null {
  const scanner = new ListReader(minChars);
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

describe('ListReader', () => {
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
  ])('%s', (_name, chunks, minChars, expected) => {
    expect(headOf(chunks, minChars)).toEqual(expected);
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

  // What JSON.parse reads of the whole text, or that it refuses it.
  const parsed = (text: string) => {
    try {
      return { value: JSON.parse(text) as unknown };
    } catch {
      return 'refused';
    }
  };
  // What the reader reads of the text cut in two at `cut`.
  const read = (text: string, cut: number) => {
    try {
      const reader = new ListReader();
      reader.push(text.slice(0, cut));
      reader.push(text.slice(cut));
      return { value: reader.finish() };
    } catch (error) {
      expect(error).toBeInstanceOf(SyntaxError);
      return 'refused';
    }
  };

  it.each<[string, string, boolean]>([
    ['objects and plain values', '[{"a":1,"b":[1,{"c":"},]"}]},"x\\\\",2.5e3,null,true,[],{}]', true],
    ['white space everywhere', ' \n[ 1 ,\t{ } , [ ] ,"a" ]\r\n ', true],
    ['texts beyond ASCII and escapes', '["Grüße, \\"Weiß\\"","\\u00e4]","🚗,{"]', true],
    ['the empty list', '[ ]', true],
    ['a list of one', '[{"a":[[[]]]}]', true],
    ['no list', '{"a":[1,2]}', true],
    ['a plain value', '"x,y"', true],
    ['a comma too many', '[1,,2]', false],
    ['a comma first', '[,1]', false],
    ['a comma last', '[{"a":1},]', false],
    ['elements without a comma', '[{"a":1}{"a":2}]', false],
    ['plain values without a comma', '[1 2]', false],
    ['an element that is no JSON', '[{"a":1},{"a":x}]', false],
    ['text after the list', '[1,2] 3', false],
    ['a second list', '[1][2]', false],
    ['the list cut short', '[{"a":1},{"a":2}', false],
    ['the list cut short after a comma', '[1,2,', false],
    ['brackets that do not match', '[{"a":[1}],2]', false],
    ['a list closed too often', '[1]]', false],
    ['nothing', '', false],
  ])('reads %s as JSON.parse does, cut anywhere', (_name, text, reads) => {
    const expected = parsed(text);
    expect(expected !== 'refused').toBe(reads);
    for (let cut = 0; cut <= text.length; cut++) expect(read(text, cut), `cut at ${cut}`).toEqual(expected);
  });

  it('reads a long list given in many pieces whole, each element once and in order', () => {
    const items = Array.from({ length: 500 }, (_, i) => ({ id: i, text: `Zeile ${i}, "Grüße" ]},{` }));
    const text = JSON.stringify(items);
    const reader = new ListReader();
    for (let at = 0; at < text.length; at += 97) reader.push(text.slice(at, at + 97));
    expect(reader.finish()).toEqual(items);
  });
});
