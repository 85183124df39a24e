// An address list as typed: split at every run of commas, semicolons and white space, empty parts
// dropped. Whether each part is an address is the back end's to judge.
export function splitAddresses(text: string): string[] {
  return text.split(/[,;\s]+/).filter((part) => part !== '');
}
