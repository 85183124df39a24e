// The width of a text in the page's own type, for columns that must hold their longest entry
// whatever font the system gives the page. Measured on a canvas with the font of the body, which
// every form control inherits.
let context: CanvasRenderingContext2D | null | undefined;

function bodyFont(): string {
  const style = getComputedStyle(document.body);
  return `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
}

// Where no canvas measures (a test document), an average glyph of 0.6 em stands in.
const ESTIMATED_EM = 0.6;

export function textWidth(text: string): number {
  if (context === undefined) {
    try {
      context = document.createElement('canvas').getContext('2d');
    } catch {
      context = null;
    }
  }
  if (!context) return text.length * ESTIMATED_EM * (parseFloat(getComputedStyle(document.body).fontSize) || 14);
  context.font = bodyFont();
  return context.measureText(text).width;
}
