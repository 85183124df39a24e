// Holds the record types of src/api/types.ts against the back end's field lists, as
// record_members (beside this file) writes them: node record_types.mjs <record_members program>.
//
// For every JSON form with a field list the interface of its name must have exactly its members:
// one the back end writes and types.ts lacks, or one types.ts declares and the back end never
// writes, is named. Of each member: left out of the text when none ⇒ optional (`?`); otherwise
// written as null when none ⇔ its type takes null; optional ⇒ left out when none or allowed
// absent when read.
// A field list the program does not know of fails as well, so that a new one is not passed over.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';

const here = dirname(fileURLToPath(import.meta.url));
const frontend = join(here, '..', '..');
const sourceRoot = join(frontend, '..', '..');
const typesFile = join(frontend, 'src', 'api', 'types.ts');

// ---- The back end's side

const [program] = process.argv.slice(2);
if (!program) {
  console.error('usage: node record_types.mjs <record_members program>');
  process.exit(2);
}
const forms = JSON.parse(execFileSync(program, { encoding: 'utf8' }));

// The unqualified name of a C++ type, its template arguments dropped.
const bareName = (type) => type.replace(/<.*$/, '').split('::').at(-1);

function* sourceFiles(folder) {
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    if (entry.name === 'tests' || entry.name === 'node_modules' || entry.name.startsWith('.')) continue;
    const path = join(folder, entry.name);
    if (entry.isDirectory()) yield* sourceFiles(path);
    else if (/\.(hpp|cpp)$/.test(entry.name)) yield path;
  }
}

const failures = [];
const listed = new Set(Object.values(forms).map((form) => bareName(form.type)));
for (const layer of ['base', 'store', 'core', 'documents', 'desktop']) {
  for (const path of sourceFiles(join(sourceRoot, layer))) {
    for (const [, type] of readFileSync(path, 'utf8').matchAll(/^struct RecordFields<(.+)> \{/gm)) {
      if (!listed.has(bareName(type))) {
        failures.push(`${relative(sourceRoot, path)}: the field list of ${type} is not written by record_members`);
      }
    }
  }
}

// ---- The front end's side

const compiled = ts.createProgram([typesFile], {
  strict: true,
  noEmit: true,
  skipLibCheck: true,
  target: ts.ScriptTarget.ES2022,
  module: ts.ModuleKind.ESNext,
  moduleResolution: ts.ModuleResolutionKind.Bundler,
});
const checker = compiled.getTypeChecker();
const typesSource = compiled.getSourceFile(typesFile);
const exported = new Map(
  checker
    .getExportsOfModule(checker.getSymbolAtLocation(typesSource))
    .filter((symbol) => symbol.flags & (ts.SymbolFlags.Interface | ts.SymbolFlags.TypeAlias))
    .map((symbol) => [symbol.name, symbol]),
);

const takesNull = (type) =>
  Boolean(type.flags & ts.TypeFlags.Null) || (type.isUnion() && type.types.some((part) => part.flags & ts.TypeFlags.Null));

// The members of an interface with those it extends, or of a type alias that names an object.
function membersOf(symbol) {
  const members = new Map();
  for (const property of checker.getPropertiesOfType(checker.getDeclaredTypeOfSymbol(symbol))) {
    members.set(property.name, {
      optional: Boolean(property.flags & ts.SymbolFlags.Optional),
      nullable: takesNull(checker.getTypeOfSymbol(property)),
    });
  }
  return members;
}

// ---- The comparison

for (const [name, form] of Object.entries(forms)) {
  const symbol = exported.get(name);
  if (!symbol) {
    failures.push(`${name} (${form.type}): types.ts has no interface ${name}`);
    continue;
  }
  const declared = membersOf(symbol);
  for (const [member, written] of Object.entries(form.members)) {
    const path = `${name}.${member}`;
    const mine = declared.get(member);
    if (!mine) {
      failures.push(`${path}: written by the back end (${form.type}), missing in types.ts`);
      continue;
    }
    // A member left out when none is read as none from null as well, so its type may take null.
    if (written.omitted) {
      if (!mine.optional) failures.push(`${path}: left out of the text when none; declare it optional`);
    } else if (written.nullable !== mine.nullable) {
      failures.push(written.nullable ? `${path}: written as null when none; its type takes no null` : `${path}: never null, but its type takes null`);
    }
    if (mine.optional && !written.omitted && !written.defaulted) failures.push(`${path}: always written and required when read; not optional`);
  }
  for (const member of declared.keys()) {
    if (!(member in form.members)) failures.push(`${name}.${member}: declared in types.ts, never written by the back end (${form.type})`);
  }
}

if (failures.length) {
  console.error(`types.ts and the back end's field lists differ:\n  ${failures.join('\n  ')}`);
  process.exit(1);
}
console.log(`${Object.keys(forms).length} forms of the back end agree with types.ts`);
