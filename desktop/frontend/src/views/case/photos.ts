// Rules of the photo tab that read no page state: the panel choices, the display groups, the line
// of refused files and the size in the viewer.
import type { Attachment, Panel } from '@/api/types';
import { CommandError } from '@/api/command_error';
import { errorMessage } from '@/i18n';
import { PANELS } from '@/labels';

// The calculation's panels first, as the user ordered them, then every other panel.
export function panelChoices(calculationPanels: readonly Panel[]): Panel[] {
  const first = calculationPanels.filter((panel, index) => calculationPanels.indexOf(panel) === index);
  return [...first, ...PANELS.filter((panel) => !first.includes(panel))];
}

export interface PhotoGroup {
  panel: Panel | null;
  photos: Attachment[];
}

// Photos without a panel first, then the panels in their fixed order; each group keeps the list
// order of its photos.
export function displayGroups(photos: readonly Attachment[]): PhotoGroup[] {
  const order: (Panel | null)[] = [null, ...PANELS];
  return order
    .map((panel) => ({ panel, photos: photos.filter((photo) => photo.panel === panel) }))
    .filter((group) => group.photos.length > 0);
}

// A group's photos as the rows of its grid of tiles: `columns` to a row, the last one short.
export function tileRows(photos: readonly Attachment[], columns: number): Attachment[][] {
  const rows: Attachment[][] = [];
  for (let start = 0; start < photos.length; start += columns) rows.push(photos.slice(start, start + columns));
  return rows;
}

// How many tiles of at least `tile` pixels, `gap` pixels apart, a row of `width` pixels holds: what
// a grid of auto-filled columns makes of it.
export const tileColumns = (width: number, tile: number, gap: number) => Math.max(1, Math.floor((width + gap) / (tile + gap)));

// One line for all refused files of an import, each worded as the back end's refusal would be.
export function refusalLine(rejected: readonly { name: string; code: string }[]): string {
  return rejected
    .map(({ name, code }) => `${name}: ${errorMessage(new CommandError({ kind: 'rule', code, message: code }))}`)
    .join(' · ');
}

export const photoSizeKb = (bytes: number) => Math.round(bytes / 1024);

// What the viewer's fields hold differs from the photo once trimmed (a caption of spaces is none).
export function photoDetailsChanged(photo: Attachment, caption: string, panel: Panel | null): boolean {
  return caption.trim() !== (photo.caption ?? '') || panel !== photo.panel;
}
