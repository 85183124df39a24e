// A long list read as its text comes in. Each run of complete elements is parsed as soon as it is
// in, so no text of the whole list is put together and no parse of it holds the page at the end
// (10 MB of jobs: a join and a parse of a quarter of a second each, in one piece). The reader also
// gives the list's head, the elements complete once enough text is in, while the rest is on its
// way. Only the brackets, braces, commas and quotes of the text are looked at, which are never part
// of a character beyond ASCII, so a text cut anywhere is read alike.
//
// The list read is the one JSON.parse reads of the whole text, and a text it refuses is refused:
// the elements are parsed by JSON.parse in runs, and the reader checks what lies between the runs
// (the brackets, the commas, white space). A text that is no list is gathered and parsed whole.

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const COMMA = 0x2c;
const OPEN_LIST = 0x5b;
const CLOSE_LIST = 0x5d;
const OPEN_OBJECT = 0x7b;
const CLOSE_OBJECT = 0x7d;

const isSpace = (c: number) => c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09;

const refused = (why: string) => new SyntaxError(`not a JSON list: ${why}`);

export class ListReader {
  // The text not parsed yet, of which `scanned` characters have been looked at.
  private text = '';
  private scanned = 0;
  // 0 before the list opens, 1 inside it, 2 and more inside its elements; -1 once it closed.
  private depth = 0;
  private inString = false;
  private escaped = false;
  // The run of elements in the text ready to be parsed: from `runStart` to `runEnd`, each element
  // followed by its comma but the last, which is followed by the comma at `runEnd` or the list's end.
  private runStart = 0;
  private runEnd = 0;
  // The element being read: whether anything of it is in, and where it ends when it is an object
  // or a list already closed. Whatever follows an element up to its comma is parsed with it, so a
  // second element without a comma between is refused by that parse.
  private started = false;
  private closedEnd = -1;
  private commas = false;
  private readonly items: unknown[] = [];
  private notAList = false;
  private headDue: boolean;
  private seen = 0;

  // The head is given once `headChars` characters are in, unless the list is complete by then;
  // without it, never.
  constructor(private readonly headChars = Infinity) {
    this.headDue = headChars !== Infinity;
  }

  // Takes the next text of the answer. Answers the head when this text makes it, else null; throws
  // a SyntaxError as soon as the text cannot be a list that JSON.parse reads.
  push(chunk: string): unknown[] | null {
    this.seen += chunk.length;
    this.text += chunk;
    if (this.notAList) return null;
    this.scan();
    if (this.notAList) return null;
    this.parseRun();
    if (!this.headDue || this.seen < this.headChars || this.depth < 0) return null;
    // An element closed but without its comma yet is complete too.
    const head = this.closedEnd < 0 ? this.items.slice() : [...this.items, JSON.parse(this.text.slice(this.runStart, this.closedEnd))];
    if (head.length === 0) return null;
    this.headDue = false;
    return head;
  }

  // The value of the whole text, once it is all in.
  finish(): unknown {
    if (this.notAList) return JSON.parse(this.text);
    if (this.depth >= 0) throw refused('the text ends inside the list');
    return this.items;
  }

  private scan() {
    const text = this.text;
    let i = this.scanned;
    for (; i < text.length; i++) {
      const c = text.charCodeAt(i);
      if (this.inString) {
        if (this.escaped) this.escaped = false;
        else if (c === BACKSLASH) this.escaped = true;
        else if (c === QUOTE) this.inString = false;
        continue;
      }
      if (isSpace(c)) continue;
      if (this.depth < 0) throw refused('text after the list');
      if (this.depth === 0) {
        if (c !== OPEN_LIST) {
          this.notAList = true;
          return;
        }
        this.depth = 1;
        this.runStart = this.runEnd = i + 1;
        continue;
      }
      if (this.depth === 1) {
        if (c === COMMA || c === CLOSE_LIST) {
          if (!this.started && (c === COMMA || this.commas)) throw refused('an element is missing');
          if (this.started) this.runEnd = i;
          this.started = false;
          this.closedEnd = -1;
          if (c === COMMA) this.commas = true;
          else this.depth = -1;
          continue;
        }
        this.started = true;
      }
      if (c === QUOTE) {
        this.inString = true;
      } else if (c === OPEN_OBJECT || c === OPEN_LIST) {
        this.depth += 1;
      } else if (c === CLOSE_OBJECT || c === CLOSE_LIST) {
        this.depth -= 1;
        if (this.depth === 1) this.closedEnd = i + 1;
      }
    }
    this.scanned = i;
  }

  // Parses the run of complete elements, and drops its text and the comma after it.
  private parseRun() {
    if (this.runEnd <= this.runStart) return;
    const run: unknown[] = JSON.parse(`[${this.text.slice(this.runStart, this.runEnd)}]`);
    for (const item of run) this.items.push(item);
    const cut = this.depth < 0 ? this.text.length : this.runEnd + 1;
    this.text = this.text.slice(cut);
    this.scanned -= cut;
    if (this.closedEnd >= 0) this.closedEnd -= cut;
    this.runStart = this.runEnd = 0;
  }
}
