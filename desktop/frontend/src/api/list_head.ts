// The first rows of a long list while the rest of it is on its way. The text of the answer comes
// in as it arrives; once enough of it is in, the elements complete so far are read by closing the
// list after the last of them. Only the brackets, braces, commas and quotes of the text are looked
// at, which are never part of a character beyond ASCII, so a text cut anywhere is scanned alike.

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const COMMA = 0x2c;
const OPEN_LIST = 0x5b;
const CLOSE_LIST = 0x5d;
const OPEN_OBJECT = 0x7b;
const CLOSE_OBJECT = 0x7d;

const isSpace = (c: number) => c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09;

// Whether the text's last character but white space closes a list, as a complete list's does.
function endsInBracket(text: string): boolean {
  let i = text.length - 1;
  while (i >= 0 && isSpace(text.charCodeAt(i))) i--;
  return i >= 0 && text.charCodeAt(i) === CLOSE_LIST;
}

export class ListHead {
  private text = '';
  private scanned = 0;
  // 0 before the list opens, 1 inside it, 2 and more inside its elements.
  private depth = 0;
  private inString = false;
  private escaped = false;
  // Where the last complete element ends: the list's text up to here, closed, is a list.
  private lastEnd = 0;
  // No head comes any more: one was given, the answer is complete, or it is no list.
  private over = false;

  // Beyond `scanLimit` characters a text that cannot be complete (it does not end in a bracket) is
  // not scanned on: its head is what is complete before that, which spares a long text that came in
  // at once a second reading beside the one it gets whole.
  constructor(
    private readonly minChars: number,
    private readonly scanLimit = Infinity,
  ) {}

  // Whether a head may still come of the text to follow.
  get waiting(): boolean {
    return !this.over;
  }

  // Takes the next text of the answer; answers the elements complete so far once at least
  // `minChars` of it are in and the list is not complete, and then never again.
  push(chunk: string): unknown[] | null {
    if (this.over) return null;
    this.text += chunk;
    const text = this.text;
    const stopAt = endsInBracket(text) ? Infinity : this.scanLimit;
    let i = this.scanned;
    for (; i < text.length; i++) {
      if (i >= stopAt && this.lastEnd > 0) break;
      const c = text.charCodeAt(i);
      if (this.inString) {
        if (this.escaped) this.escaped = false;
        else if (c === BACKSLASH) this.escaped = true;
        else if (c === QUOTE) this.inString = false;
        continue;
      }
      if (this.depth === 0) {
        if (c === OPEN_LIST) this.depth = 1;
        else if (!isSpace(c)) return this.end();
        continue;
      }
      if (c === QUOTE) {
        this.inString = true;
      } else if (c === OPEN_OBJECT || c === OPEN_LIST) {
        this.depth += 1;
      } else if (c === CLOSE_OBJECT || c === CLOSE_LIST) {
        this.depth -= 1;
        // The list closed: the answer is all there, and it is read whole.
        if (this.depth <= 0) return this.end();
        if (this.depth === 1) this.lastEnd = i + 1;
      } else if (c === COMMA && this.depth === 1) {
        this.lastEnd = i;
      }
    }
    this.scanned = i;
    if (i < this.minChars || this.lastEnd === 0) return null;
    const head = text.slice(0, this.lastEnd) + ']';
    this.end();
    try {
      const items: unknown = JSON.parse(head);
      return Array.isArray(items) ? items : null;
    } catch {
      return null;
    }
  }

  private end(): null {
    this.over = true;
    this.text = '';
    return null;
  }
}
