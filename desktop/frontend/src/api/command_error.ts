export interface FieldError {
  field: string;
  code: string;
}

// The classes of error the back end sends; the client itself makes only `internal`.
export const ERROR_KINDS = [
  'validation',
  'not_found',
  'conflict',
  'rule',
  'database',
  'backup',
  'internal',
  'unavailable',
  'io',
  'email',
  'update',
] as const;

export type ErrorKind = (typeof ERROR_KINDS)[number];

export function isErrorKind(value: unknown): value is ErrorKind {
  return (ERROR_KINDS as readonly unknown[]).includes(value);
}

export interface CommandErrorShape {
  kind: ErrorKind;
  code: string;
  message: string;
  fields?: FieldError[];
}

// The single error shape every caller of the back end meets. It derives from Error so that it
// carries a stack and reaches the global error handlers; its name stays the standard "Error".
export class CommandError extends Error {
  readonly kind: ErrorKind;
  readonly code: string;
  readonly fields: FieldError[];

  constructor(shape: CommandErrorShape) {
    super(shape.message);
    this.kind = shape.kind;
    this.code = shape.code;
    this.fields = shape.fields ?? [];
  }
}

// What the page side of the bridge rejects with: an Error carrying the rejection value as the
// shell sent it (a command error object, or a text of the dispatcher or of the bridge itself).
export class IpcRejection extends Error {
  readonly rejection: unknown;

  constructor(rejection: unknown) {
    super(typeof rejection === 'string' ? rejection : JSON.stringify(rejection));
    this.rejection = rejection;
  }
}

// Only the presence of both members counts, whatever their values.
export function isCommandError(value: unknown): value is Record<'kind' | 'code', unknown> & Record<string, unknown> {
  return typeof value === 'object' && value !== null && 'kind' in value && 'code' in value;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : String(value ?? '');
}

function fieldList(value: unknown): FieldError[] {
  if (!Array.isArray(value)) return [];
  return value.map((entry: unknown) => {
    const item = (typeof entry === 'object' && entry !== null ? entry : {}) as Record<string, unknown>;
    return { field: text(item.field), code: text(item.code) };
  });
}

// Turns whatever a call rejected with into a CommandError: a value with kind and code keeps them,
// anything else becomes an internal error carrying the value's text form. A kind the back end is
// not known to send is shown as the technical failure it is, with its code and message kept.
export function toCommandError(value: unknown): CommandError {
  if (value instanceof CommandError) return value;
  if (value instanceof IpcRejection) return toCommandError(value.rejection);
  if (isCommandError(value)) {
    return new CommandError({
      kind: isErrorKind(value.kind) ? value.kind : 'internal',
      code: text(value.code),
      message: text(value.message),
      fields: fieldList(value.fields),
    });
  }
  return new CommandError({ kind: 'internal', code: 'internal', message: String(value), fields: [] });
}
