// Checked by the type check: the kinds of CommandError are exactly those the back end sends, so
// errorMessage, which has a case for each, stops compiling when one is added.
import { describe, expectTypeOf, it } from 'vitest';
import type { CommandError, CommandErrorShape, ErrorKind } from '@/api/command_error';

type SentByTheBackEnd =
  | 'validation'
  | 'not_found'
  | 'conflict'
  | 'rule'
  | 'database'
  | 'backup'
  | 'internal'
  | 'unavailable'
  | 'io'
  | 'email'
  | 'update';

describe('error kinds', () => {
  it('are exactly the kinds the back end sends', () => {
    expectTypeOf<ErrorKind>().toEqualTypeOf<SentByTheBackEnd>();
    expectTypeOf<CommandError['kind']>().toEqualTypeOf<SentByTheBackEnd>();
    expectTypeOf<CommandErrorShape['kind']>().toEqualTypeOf<SentByTheBackEnd>();
  });

  it('refuse any other text', () => {
    // @ts-expect-error: not a kind
    const timeout: ErrorKind = 'timeout';
    expectTypeOf(timeout).toEqualTypeOf<ErrorKind>();
  });
});
