export interface FieldError {
  field: string;
  code: string;
}

export interface CommandErrorShape {
  kind: string;
  code: string;
  message: string;
  fields?: FieldError[];
}

// The single error shape every caller of the back end meets. It derives from Error so that it
// carries a stack and reaches the global error handlers; its name stays the standard "Error".
export class CommandError extends Error {
  readonly kind: string;
  readonly code: string;
  readonly fields: FieldError[];

  constructor(shape: CommandErrorShape) {
    super(shape.message);
    this.kind = shape.kind;
    this.code = shape.code;
    this.fields = shape.fields ?? [];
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
// anything else becomes an internal error carrying the value's text form.
export function toCommandError(value: unknown): CommandError {
  if (value instanceof CommandError) return value;
  if (isCommandError(value)) {
    return new CommandError({
      kind: text(value.kind),
      code: text(value.code),
      message: text(value.message),
      fields: fieldList(value.fields),
    });
  }
  return new CommandError({ kind: 'internal', code: 'internal', message: String(value), fields: [] });
}
