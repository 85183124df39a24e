// Holds src/api/types.ts and the command table of src/api/api.ts against the back end's side of
// the contract, as record_members (beside this file) writes it (contract_check.mjs says what is
// held): node record_types.mjs <record_members program>.
import { execFileSync } from 'node:child_process';
import { checkContract } from './contract_check.mjs';

const [program] = process.argv.slice(2);
if (!program) {
  console.error('usage: node record_types.mjs <record_members program>');
  process.exit(2);
}
const contract = JSON.parse(execFileSync(program, { encoding: 'utf8', maxBuffer: 64 << 20 }));
const { failures, counts } = checkContract(contract);
if (failures.length) {
  console.error(`the front end's types and the back end's contract differ:\n  ${failures.join('\n  ')}`);
  process.exit(1);
}
console.log(`${counts.forms} forms, ${counts.enums} enumerations and ${counts.commands} commands of the back end agree with types.ts and api.ts`);
