// Holds the front end's side of the contract (src/api/types.ts, the command table of
// src/api/api.ts and the error shape of src/api/command_error.ts) against the back end's, as
// record_members (beside this file) writes it, and answers every difference it finds:
//
// - every form of the back end (a field list, or a shape written by hand beside its writer) has
//   the export of its name with exactly its members; of each member its type: JSON type, null or
//   not, left out or not, and for texts what they hold where the back end knows (Id, IsoDate,
//   Timestamp, DecimalText: a plain text of the back end may be any of them, a typed one only its
//   own), each enumeration as the union of exactly its keys, each form by its name;
// - every exported union of texts named as an enumeration of the back end has exactly its keys;
// - every command has its method, named in lower camel case, sending exactly its arguments in its
//   order, each of the type the back end takes (a narrower one where the page sends less: a
//   subset of an enumeration's keys, a value where null would do), and answering the type the back
//   end answers;
// - every export of types.ts is one of those, a text or number alias, or a type some command or
//   form is checked through; and every field list and hand-written shape in the sources is reached.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';

const here = dirname(fileURLToPath(import.meta.url));
export const frontend = join(here, '..', '..');
const sourceRoot = join(frontend, '..', '..');
export const apiFolder = join(frontend, 'src', 'api');
export const files = {
  types: join(apiFolder, 'types.ts'),
  api: join(apiFolder, 'api.ts'),
  errors: join(apiFolder, 'command_error.ts'),
};

// The aliases of a text or a number, and what the back end calls what they hold.
const textAliases = { Id: 'identifier', IsoDate: 'date', Timestamp: 'timestamp', DecimalText: 'decimal' };
const numberAliases = { Cents: 'integer' };

// ---- The sources' field lists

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

// Each field list and each shape written by hand for one type must be reached by the contract.
function unlistedForms(contract) {
  const failures = [];
  const listed = new Set(Object.values(contract.forms).map((form) => bareName(form.type)));
  for (const layer of ['base', 'store', 'core', 'documents', 'desktop']) {
    for (const path of sourceFiles(join(sourceRoot, layer))) {
      const text = readFileSync(path, 'utf8');
      for (const [, kind, type] of text.matchAll(/^template <>\nstruct (RecordFields|JsonShape)<(.+)> \{/gm)) {
        if (!listed.has(bareName(type))) {
          const what = kind === 'JsonShape' ? 'shape' : 'field list';
          failures.push(`${relative(sourceRoot, path)}: the ${what} of ${type} is reached by no command and not listed in record_members`);
        }
      }
    }
  }
  return failures;
}

// ---- The front end's side

// A program over the api folder's modules; `overrides` replaces a file's text (the probes' copies).
function compile(overrides = {}) {
  const options = {
    strict: true,
    noEmit: true,
    skipLibCheck: true,
    target: ts.ScriptTarget.ES2022,
    module: ts.ModuleKind.ESNext,
    moduleResolution: ts.ModuleResolutionKind.Bundler,
    lib: ['lib.es2022.d.ts', 'lib.dom.d.ts'],
  };
  const host = ts.createCompilerHost(options);
  const readFile = host.readFile.bind(host);
  host.readFile = (name) => overrides[name] ?? readFile(name);
  const getSourceFile = host.getSourceFile.bind(host);
  host.getSourceFile = (name, language, onError) => {
    if (name in overrides) return ts.createSourceFile(name, overrides[name], language, true);
    if (!parsed.has(name)) parsed.set(name, getSourceFile(name, language, onError));
    return parsed.get(name);
  };
  return ts.createProgram([files.types, files.api, files.errors], options, host);
}

// The files a program reads as they are, parsed once for every program made here.
const parsed = new Map();

class FrontEnd {
  constructor(program) {
    this.program = program;
    this.checker = program.getTypeChecker();
    this.exports = new Map(); // name → symbol, of types.ts and command_error.ts
    this.typesExports = new Set();
    for (const file of [files.types, files.errors]) {
      const source = program.getSourceFile(file);
      for (const symbol of this.checker.getExportsOfModule(this.checker.getSymbolAtLocation(source))) {
        if (!(symbol.flags & (ts.SymbolFlags.Interface | ts.SymbolFlags.TypeAlias))) continue;
        this.exports.set(symbol.name, symbol);
        if (file === files.types) this.typesExports.add(symbol.name);
      }
    }
    this.used = new Set(); // exports some check went through
  }

  resolved(symbol) {
    return symbol && symbol.flags & ts.SymbolFlags.Alias ? this.checker.getAliasedSymbol(symbol) : symbol;
  }

  exportedName(symbol) {
    for (const [name, exported] of this.exports) if (exported === symbol) return name;
    return null;
  }

  // The shape of a type as written: aliases of texts and numbers are seen only here.
  fromNode(node) {
    const { checker } = this;
    switch (node.kind) {
      case ts.SyntaxKind.ParenthesizedType:
        return this.fromNode(node.type);
      case ts.SyntaxKind.UnionType:
        return combine(node.types.map((part) => this.fromNode(part)));
      case ts.SyntaxKind.LiteralType:
        if (node.literal.kind === ts.SyntaxKind.NullKeyword) return { k: 'null' };
        if (ts.isStringLiteral(node.literal)) return { k: 'keys', keys: [node.literal.text] };
        return this.fromType(checker.getTypeFromTypeNode(node));
      case ts.SyntaxKind.StringKeyword:
        return { k: 'string' };
      case ts.SyntaxKind.NumberKeyword:
        return { k: 'number' };
      case ts.SyntaxKind.BooleanKeyword:
        return { k: 'boolean' };
      case ts.SyntaxKind.UnknownKeyword:
      case ts.SyntaxKind.AnyKeyword:
        return { k: 'unknown' };
      case ts.SyntaxKind.NeverKeyword:
        return { k: 'never' };
      case ts.SyntaxKind.ArrayType:
        return { k: 'array', of: this.fromNode(node.elementType) };
      case ts.SyntaxKind.TupleType:
        return { k: 'tuple', items: node.elements.map((element) => this.fromNode(element)) };
      case ts.SyntaxKind.TypeLiteral:
        return this.fromTypeLiteral(node);
      case ts.SyntaxKind.TypeReference:
        return this.fromReference(node);
      default:
        return this.fromType(checker.getTypeFromTypeNode(node));
    }
  }

  fromTypeLiteral(node) {
    const members = new Map();
    let index = null;
    for (const member of node.members) {
      if (ts.isPropertySignature(member)) {
        members.set(member.name.getText(), { optional: Boolean(member.questionToken), shape: this.fromNode(member.type) });
      } else if (ts.isIndexSignatureDeclaration(member)) {
        index = this.fromNode(member.type);
      }
    }
    if (index && members.size === 0) return { k: 'map', of: index, keys: null };
    return { k: 'object', members, open: Boolean(index) };
  }

  fromReference(node) {
    const { checker } = this;
    const name = ts.isIdentifier(node.typeName) ? node.typeName.text : node.typeName.right.text;
    const args = node.typeArguments ?? [];
    const symbol = this.resolved(checker.getSymbolAtLocation(node.typeName));
    if (!symbol || symbol.flags & ts.SymbolFlags.TypeParameter) return this.fromType(checker.getTypeFromTypeNode(node));
    const declaration = symbol.declarations?.[0];
    const ours = declaration && declaration.getSourceFile().fileName.startsWith(apiFolder);
    if (!ours) {
      if (name === 'Record') return { k: 'map', of: this.fromNode(args[1]), keys: this.keysOf(args[0]) };
      if (name === 'Partial' && args[0] && ts.isTypeReferenceNode(args[0]) && args[0].typeName.getText() === 'Record') {
        const inner = args[0].typeArguments;
        return { k: 'map', of: this.fromNode(inner[1]), keys: this.keysOf(inner[0]) };
      }
      if (name === 'Array' || name === 'ReadonlyArray') return { k: 'array', of: this.fromNode(args[0]) };
      if (name === 'ArrayBuffer') return { k: 'bytes' };
      return this.fromType(checker.getTypeFromTypeNode(node));
    }
    const exported = this.exportedName(symbol);
    if (exported) {
      this.used.add(exported);
      if (exported in textAliases) return { k: 'string', alias: exported };
      if (exported in numberAliases) return { k: 'number', alias: exported };
      if (args.length > 0) return this.fromType(checker.getTypeFromTypeNode(node));
      const shape = this.fromType(checker.getDeclaredTypeOfSymbol(symbol), true);
      if (shape.k === 'keys') return { ...shape, alias: exported };
      return { k: 'named', name: exported };
    }
    // A local alias of api.ts: what it stands for.
    if (ts.isTypeAliasDeclaration(declaration) && !declaration.typeParameters) return this.fromNode(declaration.type);
    if (ts.isTypeAliasDeclaration(declaration)) this.markUsed(declaration.type);
    return this.fromType(checker.getTypeFromTypeNode(node));
  }

  // The exports a type written here names, as held through it.
  markUsed(node) {
    const visit = (child) => {
      if (ts.isTypeReferenceNode(child)) {
        const exported = this.exportedName(this.resolved(this.checker.getSymbolAtLocation(child.typeName)));
        if (exported) this.used.add(exported);
      }
      ts.forEachChild(child, visit);
    };
    visit(node);
  }

  keysOf(node) {
    if (node.kind === ts.SyntaxKind.StringKeyword) return null;
    const shape = this.fromNode(node);
    return shape.k === 'keys' ? shape.keys : null;
  }

  // The shape of a type as the checker resolved it. `top` looks through the export's own name.
  fromType(type, top = false) {
    const { checker } = this;
    if (type.flags & ts.TypeFlags.Null) return { k: 'null' };
    if (type.flags & ts.TypeFlags.Undefined) return { k: 'undefined' };
    if (type.flags & ts.TypeFlags.StringLiteral) return { k: 'keys', keys: [type.value] };
    if (type.flags & ts.TypeFlags.String) return { k: 'string' };
    if (type.flags & ts.TypeFlags.Number) return { k: 'number' };
    if (type.flags & (ts.TypeFlags.Boolean | ts.TypeFlags.BooleanLiteral)) return { k: 'boolean' };
    if (type.flags & (ts.TypeFlags.Unknown | ts.TypeFlags.Any)) return { k: 'unknown' };
    if (type.flags & ts.TypeFlags.Never) return { k: 'never' };
    if (type.isUnion()) return combine(type.types.map((part) => this.fromType(part)));
    if (!top) {
      const symbol = type.aliasSymbol ?? type.getSymbol();
      const exported = symbol && !type.aliasTypeArguments?.length ? this.exportedName(symbol) : null;
      if (exported) {
        this.used.add(exported);
        return { k: 'named', name: exported };
      }
    }
    if (checker.isArrayType(type)) return { k: 'array', of: this.fromType(checker.getTypeArguments(type)[0]) };
    if (checker.isTupleType(type)) return { k: 'tuple', items: checker.getTypeArguments(type).map((t) => this.fromType(t)) };
    if (type.getSymbol()?.name === 'ArrayBuffer') return { k: 'bytes' };
    const properties = checker.getPropertiesOfType(type);
    const index = checker.getIndexInfosOfType(type).find((info) => info.keyType.flags & ts.TypeFlags.String);
    if (index && properties.length === 0) return { k: 'map', of: this.fromType(index.type), keys: null };
    const members = new Map();
    for (const property of properties) members.set(property.name, this.member(property));
    return { k: 'object', members, open: Boolean(index) };
  }

  // A member's shape, from its declaration where it has one of its own (not a type parameter's).
  member(property) {
    const optional = Boolean(property.flags & ts.SymbolFlags.Optional);
    const declaration = property.valueDeclaration ?? property.declarations?.[0];
    const node = declaration && ts.isPropertySignature(declaration) ? declaration.type : undefined;
    const own = node && !mentionsTypeParameter(node, this.checker);
    const shape = own ? this.fromNode(node) : this.fromType(this.checker.getTypeOfSymbol(property));
    return { optional, shape };
  }

  // The members of an export (an interface with those it extends, or an alias of an object type).
  exportShape(name) {
    return this.fromType(this.checker.getDeclaredTypeOfSymbol(this.exports.get(name)), true);
  }
}

function mentionsTypeParameter(node, checker) {
  let found = false;
  const visit = (child) => {
    if (found) return;
    if (ts.isTypeReferenceNode(child)) {
      const symbol = checker.getSymbolAtLocation(child.typeName);
      if (symbol && symbol.flags & ts.SymbolFlags.TypeParameter) found = true;
    }
    ts.forEachChild(child, visit);
  };
  visit(node);
  return found;
}

// One shape of the parts of a union: null apart, texts joined into one set of keys.
function combine(parts) {
  const flat = parts.flatMap((part) => {
    if (part.k === 'union') return part.parts;
    return part.k === 'nullable' ? [part.of, { k: 'null' }] : [part];
  });
  const nullable = flat.some((part) => part.k === 'null');
  const rest = flat.filter((part) => part.k !== 'null' && part.k !== 'undefined');
  let shape;
  if (rest.length > 0 && rest.every((part) => part.k === 'keys')) {
    shape = { k: 'keys', keys: [...new Set(rest.flatMap((part) => part.keys))] };
  } else if (rest.length > 0 && rest.every((part) => part.k === 'boolean')) {
    shape = { k: 'boolean' };
  } else if (rest.length === 1) {
    shape = rest[0];
  } else if (rest.length === 0) {
    shape = { k: 'never' };
  } else {
    shape = { k: 'union', parts: rest };
  }
  return nullable ? { k: 'nullable', of: shape } : shape;
}

// ---- Words for the messages

function backText(shape) {
  if (typeof shape === 'string') {
    const words = { identifier: 'Id', date: 'IsoDate', timestamp: 'Timestamp', decimal: 'DecimalText', json: 'any JSON' };
    return words[shape] ?? shape;
  }
  if ('nullable' in shape) return `${backText(shape.nullable)} | null`;
  if ('array' in shape) return `${backText(shape.array)}[]`;
  if ('tuple' in shape) return `[${shape.tuple.map(backText).join(', ')}]`;
  if ('map' in shape) return `Record<${shape.keys ?? 'string'}, ${backText(shape.map)}>`;
  if ('enum' in shape) return shape.enum;
  if ('form' in shape) return shape.form;
  if ('literal' in shape) return `'${shape.literal}'`;
  if ('object' in shape) return `{ ${Object.keys(shape.object).join(', ')} }`;
  return JSON.stringify(shape);
}

function frontText(shape) {
  switch (shape.k) {
    case 'string':
    case 'number':
      return shape.alias ?? shape.k;
    case 'nullable':
      return `${frontText(shape.of)} | null`;
    case 'array':
      return `${frontText(shape.of)}[]`;
    case 'tuple':
      return `[${shape.items.map(frontText).join(', ')}]`;
    case 'map':
      return `Record<${shape.keys ? shape.keys.map((key) => `'${key}'`).join(' | ') : 'string'}, ${frontText(shape.of)}>`;
    case 'keys':
      return shape.alias ?? shape.keys.map((key) => `'${key}'`).join(' | ');
    case 'named':
      return shape.name;
    case 'object':
      return `{ ${[...shape.members.keys()].join(', ')} }`;
    case 'union':
      return shape.parts.map(frontText).join(' | ');
    default:
      return shape.k;
  }
}

// ---- The comparison

class Comparison {
  constructor(contract, front) {
    this.contract = contract;
    this.front = front;
    this.failures = [];
  }

  fail(path, text) {
    this.failures.push(`${path}: ${text}`);
  }

  // `back` against `front`; `sending`: the page sends this value, and may send less than the back
  // end takes (a value where null would do, some of an enumeration's keys, any text where a text
  // is taken).
  shape(path, back, front, sending = false) {
    const verb = sending ? 'takes' : 'writes';
    const mismatch = () => this.fail(path, `the back end ${verb} ${backText(back)}, the front end declares ${frontText(front)}`);
    if (back === 'json') return;
    if (typeof back === 'object' && 'nullable' in back) {
      if (front.k === 'nullable') return this.shape(path, back.nullable, front.of, sending);
      if (sending) return this.shape(path, back.nullable, front, sending);
      return this.fail(
        path,
        `the back end writes null when there is none (${backText(back)}); the front end's type takes no null (${frontText(front)})`,
      );
    }
    if (front.k === 'nullable') {
      return this.fail(path, `the back end ${verb} no null (${backText(back)}); the front end's type takes null (${frontText(front)})`);
    }
    if (typeof back === 'string') {
      switch (back) {
        case 'string':
          if (front.k === 'string' || (sending && front.k === 'keys')) return;
          return mismatch();
        case 'identifier':
        case 'date':
        case 'timestamp':
        case 'decimal':
          if (front.k === 'string' && front.alias && textAliases[front.alias] === back) return;
          return mismatch();
        case 'integer':
        case 'number':
          if (front.k === 'number') return;
          return mismatch();
        case 'boolean':
          if (front.k === 'boolean') return;
          return mismatch();
        case 'bytes':
          if (front.k === 'bytes') return;
          return mismatch();
        case 'null':
          if (front.k === 'null') return;
          return mismatch();
        default:
          return this.fail(path, `the back end names a shape "${back}" this check does not know`);
      }
    }
    if ('array' in back) {
      if (front.k !== 'array') return mismatch();
      return this.shape(`${path}[]`, back.array, front.of, sending);
    }
    if ('tuple' in back) {
      if (front.k !== 'tuple' || front.items.length !== back.tuple.length) return mismatch();
      back.tuple.forEach((part, i) => this.shape(`${path}[${i}]`, part, front.items[i], sending));
      return;
    }
    if ('map' in back) {
      if (front.k !== 'map') return mismatch();
      if (back.keys) {
        this.keys(`${path} keys`, back.keys, front.keys ? { k: 'keys', keys: front.keys } : { k: 'string' }, sending);
      } else if (front.keys) {
        this.fail(`${path} keys`, `the back end keys it by any text, the front end by ${front.keys.join(' | ')}`);
      }
      return this.shape(`${path}{}`, back.map, front.of, sending);
    }
    if ('enum' in back) return this.keys(path, back.enum, front, sending);
    if ('literal' in back) {
      if (front.k === 'keys' && front.keys.length === 1 && front.keys[0] === back.literal) return;
      return mismatch();
    }
    if ('form' in back) return this.form(path, back.form, front, sending);
    if ('object' in back) {
      if (front.k !== 'object') return mismatch();
      return this.members(path, back.object, front, sending);
    }
    this.fail(path, `the back end names a shape ${JSON.stringify(back)} this check does not know`);
  }

  keys(path, name, front, sending) {
    const keys = this.contract.enums[name];
    if (front.k !== 'keys') {
      const union = keys.map((key) => `'${key}'`).join(' | ');
      return this.fail(path, `the back end ${sending ? 'takes' : 'writes'} ${name} (${union}), the front end declares ${frontText(front)}`);
    }
    const missing = keys.filter((key) => !front.keys.includes(key));
    const extra = front.keys.filter((key) => !keys.includes(key));
    if (extra.length > 0) this.fail(path, `${extra.map((key) => `'${key}'`).join(', ')} ${extra.length > 1 ? 'are no keys' : 'is no key'} of ${name}`);
    if (missing.length > 0 && !sending) this.fail(path, `the keys ${missing.map((key) => `'${key}'`).join(', ')} of ${name} are missing`);
  }

  form(path, name, front, sending) {
    const form = this.contract.forms[name];
    if (front.k === 'named') {
      if (front.name === name) return; // held against each other by name, once
      if (this.front.typesExports.has(front.name) || this.contract.forms[front.name]) {
        return this.fail(path, `the back end writes the form ${name}, the front end declares ${front.name}`);
      }
      return this.formAgainst(path, form, name, this.front.exportShape(front.name), sending);
    }
    return this.formAgainst(path, form, name, front, sending);
  }

  formAgainst(path, form, name, front, sending) {
    if (form.alternatives) {
      if (front.k !== 'union' || front.parts.length !== form.alternatives.length) {
        return this.fail(path, `the back end writes ${name} in ${form.alternatives.length} forms, the front end declares ${frontText(front)}`);
      }
      form.alternatives.forEach((members, i) => {
        const [tag, { shape }] = Object.entries(members).find(([, member]) => typeof member.shape === 'object' && 'literal' in member.shape);
        const part = front.parts.find((candidate) => {
          const member = candidate.k === 'object' && candidate.members.get(tag);
          return member && member.shape.k === 'keys' && member.shape.keys[0] === shape.literal;
        });
        if (!part) return this.fail(path, `no form of the front end's ${frontText(front)} has ${tag} '${shape.literal}'`);
        this.members(`${path}(${tag} ${shape.literal})`, members, part, sending);
      });
      return;
    }
    if (front.k !== 'object') return this.fail(path, `the back end writes the form ${name}, the front end declares ${frontText(front)}`);
    this.members(path, form.members, front, sending);
  }

  members(path, back, front, sending) {
    for (const [name, member] of Object.entries(back)) {
      const mine = front.members.get(name);
      const at = `${path}.${name}`;
      if (!mine) {
        this.fail(at, `written by the back end, missing in the front end's type`);
        continue;
      }
      if (member.omitted) {
        if (!mine.optional) this.fail(at, `left out of the text when none; declare it optional`);
        const inner = typeof member.shape === 'object' && 'nullable' in member.shape ? member.shape.nullable : member.shape;
        this.shape(at, inner, mine.shape.k === 'nullable' ? mine.shape.of : mine.shape, sending);
        continue;
      }
      if (mine.optional && !member.defaulted) this.fail(at, `always written and required when read; not optional`);
      this.shape(at, member.shape, mine.shape, sending);
    }
    for (const name of front.members.keys()) {
      if (!(name in back)) this.fail(`${path}.${name}`, `declared by the front end, never written by the back end`);
    }
  }
}

// ---- The command table of api.ts

const camel = (command) => command.replace(/_([a-z0-9])/g, (_, letter) => letter.toUpperCase());

function apiMethods(front) {
  const source = front.program.getSourceFile(files.api);
  const methods = [];
  ts.forEachChild(source, (node) => {
    if (!ts.isVariableStatement(node)) return;
    for (const declaration of node.declarationList.declarations) {
      if (declaration.name.getText() !== 'api' || !ts.isObjectLiteralExpression(declaration.initializer)) continue;
      for (const property of declaration.initializer.properties) methods.push(property);
    }
  });
  return methods;
}

function callOf(method) {
  const fn = ts.isPropertyAssignment(method) ? method.initializer : null;
  if (!fn || !ts.isArrowFunction(fn) || !ts.isCallExpression(fn.body)) return null;
  const call = fn.body;
  const [command, args] = call.arguments;
  if (!command || !ts.isStringLiteral(command) || !call.typeArguments?.length) return null;
  return { fn, command: command.text, answer: call.typeArguments[0], args };
}

// The shape of an argument's value: a parameter by its declared type, an object built in place by
// its members.
function valueShape(front, fn, expression) {
  if (ts.isIdentifier(expression)) {
    const parameter = fn.parameters.find((p) => p.name.getText() === expression.text);
    if (parameter?.type) return front.fromNode(parameter.type);
  }
  if (ts.isObjectLiteralExpression(expression)) {
    const members = new Map();
    for (const property of expression.properties) members.set(property.name.getText(), { optional: false, shape: propertyShape(front, fn, property) });
    return { k: 'object', members, open: false };
  }
  return front.fromType(front.checker.getBaseTypeOfLiteralType(front.checker.getTypeAtLocation(expression)));
}

function propertyShape(front, fn, property) {
  if (ts.isShorthandPropertyAssignment(property)) return valueShape(front, fn, property.name);
  return valueShape(front, fn, property.initializer);
}

function argumentShape(arg) {
  switch (arg.kind) {
    case 'text':
      return 'string';
    case 'optional_text':
      return { nullable: 'string' };
    case 'flag':
      return 'boolean';
    case 'version':
    case 'u32':
      return 'integer';
    case 'optional_version':
      return { nullable: 'integer' };
    case 'date':
      return 'date';
    case 'payload':
      return arg.shape;
    case 'optional_payload':
      return { nullable: arg.shape };
    default:
      return arg.kind;
  }
}

function compareCommands(comparison, front) {
  const commands = new Map(comparison.contract.commands.map((command) => [command.name, command]));
  const seen = new Set();
  for (const method of apiMethods(front)) {
    const name = method.name.getText();
    const call = callOf(method);
    if (!call) {
      comparison.fail(`api.${name}`, 'is not one call of a command with its answer type and its arguments');
      continue;
    }
    const command = commands.get(call.command);
    if (!command) {
      comparison.fail(`api.${name}`, `calls ${call.command}, which the back end does not know`);
      continue;
    }
    if (seen.has(command.name)) comparison.fail(`api.${name}`, `calls ${command.name} a second time`);
    seen.add(command.name);
    if (name !== camel(command.name)) comparison.fail(`api.${name}`, `calls ${command.name}; name it ${camel(command.name)}`);
    const path = `api.${name} (${command.name})`;
    const properties = call.args && ts.isObjectLiteralExpression(call.args) ? call.args.properties : [];
    const sent = properties.map((property) => property.name.getText());
    const taken = command.args.map((arg) => arg.key);
    if (sent.join(',') !== taken.join(',')) {
      comparison.fail(path, `sends {${sent.join(', ')}}, the back end takes {${taken.join(', ')}} in that order`);
    } else {
      command.args.forEach((arg, i) => {
        comparison.shape(`${path} ${arg.key}`, argumentShape(arg), propertyShape(front, call.fn, properties[i]), true);
      });
    }
    comparison.shape(`${path} answer`, command.answer, front.fromNode(call.answer));
  }
  for (const command of commands.keys()) {
    if (!seen.has(command)) comparison.fail(`api.${camel(command)}`, `the back end's command ${command} has no method`);
  }
}

// ---- All of it

// The front end's side, read from the sources (`overrides` replaces a file's text by its path).
export function loadFrontEnd(overrides = {}) {
  return new FrontEnd(compile(overrides));
}

export function checkContract(contract, front = loadFrontEnd()) {
  front.used = new Set();
  const comparison = new Comparison(contract, front);
  comparison.failures.push(...unlistedForms(contract));

  for (const [name, form] of Object.entries(contract.forms)) {
    if (!front.exports.has(name)) {
      comparison.fail(name, `the back end's form (${form.type}) has no export of its name in types.ts`);
      continue;
    }
    front.used.add(name);
    comparison.formAgainst(name, form, name, front.exportShape(name), false);
  }
  for (const [name, keys] of Object.entries(contract.enums)) {
    if (!front.exports.has(name)) continue; // an enumeration may stand inline in the types that hold it
    front.used.add(name);
    comparison.keys(name, name, front.exportShape(name), false);
    if (keys.length === 0) comparison.fail(name, 'the back end names no key');
  }
  compareCommands(comparison, front);

  for (const name of front.typesExports) {
    if (!front.used.has(name)) {
      comparison.fail(name, 'exported by types.ts, but no form or enumeration of the back end has its name, and no command or form is held against it');
    }
  }
  return {
    failures: comparison.failures,
    counts: { forms: Object.keys(contract.forms).length, enums: Object.keys(contract.enums).length, commands: contract.commands.length },
  };
}
