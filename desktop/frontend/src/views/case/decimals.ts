// Arithmetic on the decimal strings of a calculation ("2.5", "0.0833"), exact: the digits are
// whole numbers scaled by a power of ten, never floating point.

interface Scaled {
  digits: bigint;
  scale: number;
}

const DECIMAL = /^(-?)(\d+)(?:\.(\d+))?$/;

function scaled(text: string): Scaled | null {
  const match = DECIMAL.exec(text);
  if (!match) return null;
  const [, sign, whole, fraction = ''] = match;
  const digits = BigInt(`${whole}${fraction}`);
  return { digits: sign ? -digits : digits, scale: fraction.length };
}

const TEN = 10n;
const power = (exponent: number) => TEN ** BigInt(exponent);

function text({ digits, scale }: Scaled, trimZeros: boolean): string {
  const negative = digits < 0n;
  const body = (negative ? -digits : digits).toString().padStart(scale + 1, '0');
  const whole = body.slice(0, body.length - scale);
  let fraction = body.slice(body.length - scale);
  if (trimZeros) fraction = fraction.replace(/0+$/, '');
  const result = fraction ? `${whole}.${fraction}` : whole;
  return negative && /[1-9]/.test(result) ? `-${result}` : result;
}

// numerator ÷ denominator to a whole number, halves away from zero (denominator > 0).
function divideRounded(numerator: bigint, denominator: bigint): bigint {
  const doubled = (numerator * 2n) / denominator;
  return doubled >= 0n ? (doubled + 1n) / 2n : (doubled - 1n) / 2n;
}

// The sum, keeping the more precise of the two scales: "2.50" + "1" is "3.50".
export function addDecimals(a: string, b: string): string | null {
  const x = scaled(a);
  const y = scaled(b);
  if (!x || !y) return null;
  const scale = Math.max(x.scale, y.scale);
  const sum = x.digits * power(scale - x.scale) + y.digits * power(scale - y.scale);
  return text({ digits: sum, scale }, false);
}

// value × factor ÷ divisor, rounded half up to `places` decimals, trailing zeros dropped.
export function scaleDecimal(value: string, factor: number, divisor: number, places: number): string | null {
  const x = scaled(value);
  if (!x) return null;
  const numerator = x.digits * BigInt(factor) * power(places);
  const denominator = BigInt(divisor) * power(x.scale);
  return text({ digits: divideRounded(numerator, denominator), scale: places }, true);
}
