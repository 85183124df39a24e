// The panel picker's drawing: /car/car_base.svg, a car seen from the front left (the bonnet bottom
// left, the tailgate top right), and the outlines over its body panels, in the drawing's own
// coordinate space. Ten panels have outlines (the side wall two: the panel and its fuel cap, the
// roof two: the roof and its sunroof); the nine panels out of sight are offered as buttons.
import type { Panel } from '@/api/types';
import { PANELS } from '@/labels';

export const CAR_DRAWING = '/car/car_base.svg';
export const CAR_VIEW_BOX = '0 0 42333.32 32279.16';

// [panel, closed outline]. A small outline follows the larger one it sits on (the fuel cap its side
// wall, the sunroof its roof), so it is drawn on top and takes the pointer there.
export const carDiagramRegions: readonly (readonly [Panel, string])[] = [
  ['seitenwand_hl', 'M37400,10700 L34000,7000 L39200,6600 L40900,7200 L40900,10200 L40200,11200 L39600,12000 L38400,12600 L37200,13200 Z'],
  ['seitenwand_hl', 'M38900,10000 L38826,10350 L38625,10606 L38350,10700 L38075,10606 L37874,10350 L37800,10000 L37874,9650 L38075,9394 L38350,9300 L38625,9394 L38826,9650 Z'],
  ['tuer_hl', 'M29800,14700 L37200,10800 L37200,13200 L36200,14000 L35400,16600 L29800,20000 Z'],
  ['tuer_vl', 'M22000,18700 L29600,14800 L29600,20200 L22000,24900 Z'],
  ['kotfluegel_vl', 'M14100,24300 L19600,19400 L21700,19300 L21800,24800 L21000,25700 L19800,26200 L19061,25183 L18311,24533 L17550,24250 L16778,24333 L15994,24783 L15200,25600 L14100,25200 Z'],
  ['heckklappe', 'M38600,5000 L40100,5500 L40100,6400 L38800,6000 Z'],
  ['dachholm_r', 'M27600,1200 L36200,5700 L35900,6300 L27500,1800 Z'],
  ['schweller_l', 'M21200,25400 L34700,17100 L34700,17900 L21200,26800 Z'],
  ['dachholm_l', 'M21200,19100 L24100,12800 L34500,6400 L35200,6900 L24900,13200 L22100,19200 Z'],
  ['dach', 'M15900,7800 L27300,1700 L34600,6000 L24300,12100 Z'],
  ['dach', 'M19400,8000 L23200,5800 L26800,7800 L23000,9800 Z'],
  ['motorhaube', 'M2800,19800 L13700,24500 L19400,18600 L9800,13500 Z'],
];

const outlined = new Set(carDiagramRegions.map(([panel]) => panel));

// The panels without an outline, in the order of the panel list.
export const hiddenPanels: readonly Panel[] = PANELS.filter((panel) => !outlined.has(panel));
