// The shared line icons, drawn on a 24 by 24 grid.
import { defineIcon } from './icon';

export type { Icon } from './icon';

export const IconHouse = defineIcon('house', [
  ['path', { d: 'M3 10.5 12 3l9 7.5' }],
  ['path', { d: 'M5 9v11a1 1 0 0 0 1 1h4v-6h4v6h4a1 1 0 0 0 1-1V9' }],
]);
export const IconUsers = defineIcon('users', [
  ['circle', { cx: 9, cy: 8, r: 4 }],
  ['path', { d: 'M2 21v-1a6 6 0 0 1 6-6h2a6 6 0 0 1 6 6v1' }],
  ['path', { d: 'M16 4.1a4 4 0 0 1 0 7.8' }],
  ['path', { d: 'M19 14.3A6 6 0 0 1 22 20v1' }],
]);
export const IconCar = defineIcon('car', [
  ['path', { d: 'M3 17h-.5a.5.5 0 0 1-.5-.5V13a2 2 0 0 1 1.2-1.8L5 10.5l2-4.2A2 2 0 0 1 8.8 5h6.4a2 2 0 0 1 1.8 1.2l2 4.3 1.8.7A2 2 0 0 1 22 13v3.5a.5.5 0 0 1-.5.5H21' }],
  ['path', { d: 'M9 17h6' }],
  ['circle', { cx: 6, cy: 17, r: 2 }],
  ['circle', { cx: 18, cy: 17, r: 2 }],
  ['path', { d: 'M5 10.5h14' }],
]);
export const IconClipboardList = defineIcon('clipboard-list', [
  ['rect', { x: 8, y: 2, width: 8, height: 4, rx: 1 }],
  ['path', { d: 'M16 4h2a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2h2' }],
  ['path', { d: 'M12 11h4' }],
  ['path', { d: 'M12 16h4' }],
  ['path', { d: 'M8 11h.01' }],
  ['path', { d: 'M8 16h.01' }],
]);
export const IconFileText = defineIcon('file-text', [
  ['path', { d: 'M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z' }],
  ['path', { d: 'M14 2v6h6' }],
  ['path', { d: 'M16 13H8' }],
  ['path', { d: 'M16 17H8' }],
  ['path', { d: 'M10 9H8' }],
]);
export const IconCalendarDays = defineIcon('calendar-days', [
  ['rect', { x: 3, y: 4, width: 18, height: 18, rx: 2 }],
  ['path', { d: 'M16 2v4' }],
  ['path', { d: 'M8 2v4' }],
  ['path', { d: 'M3 10h18' }],
  ['path', { d: 'M8 14h.01M12 14h.01M16 14h.01M8 18h.01M12 18h.01M16 18h.01' }],
]);
export const IconLandmark = defineIcon('landmark', [
  ['path', { d: 'M3 22h18' }],
  ['path', { d: 'M6 18v-7' }],
  ['path', { d: 'M10 18v-7' }],
  ['path', { d: 'M14 18v-7' }],
  ['path', { d: 'M18 18v-7' }],
  ['path', { d: 'M12 2 20 7H4z' }],
]);
export const IconSettings = defineIcon('settings', [
  ['circle', { cx: 12, cy: 12, r: 3 }],
  ['path', { d: 'M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 1.7 0 0 0-1.5 1z' }],
]);
export const IconDownload = defineIcon('download', [
  ['path', { d: 'M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4' }],
  ['path', { d: 'm7 10 5 5 5-5' }],
  ['path', { d: 'M12 15V3' }],
]);
export const IconHardDrive = defineIcon('hard-drive', [
  ['path', { d: 'M22 12H2' }],
  ['path', { d: 'M5.5 5.1 2 12v6a2 2 0 0 0 2 2h16a2 2 0 0 0 2-2v-6l-3.5-6.9A2 2 0 0 0 16.8 4H7.2a2 2 0 0 0-1.7 1.1z' }],
  ['path', { d: 'M6 16h.01M10 16h.01' }],
]);
export const IconCircleAlert = defineIcon('circle-alert', [
  ['circle', { cx: 12, cy: 12, r: 10 }],
  ['path', { d: 'M12 8v4' }],
  ['path', { d: 'M12 16h.01' }],
]);
export const IconCircleCheck = defineIcon('circle-check', [
  ['circle', { cx: 12, cy: 12, r: 10 }],
  ['path', { d: 'm9 12 2 2 4-4' }],
]);
export const IconInfo = defineIcon('info', [
  ['circle', { cx: 12, cy: 12, r: 10 }],
  ['path', { d: 'M12 16v-4' }],
  ['path', { d: 'M12 8h.01' }],
]);
export const IconX = defineIcon('x', [
  ['path', { d: 'M18 6 6 18' }],
  ['path', { d: 'm6 6 12 12' }],
]);
export const IconPlus = defineIcon('plus', [
  ['path', { d: 'M5 12h14' }],
  ['path', { d: 'M12 5v14' }],
]);
export const IconPencil = defineIcon('pencil', [
  ['path', { d: 'M17 3a2.8 2.8 0 1 1 4 4L7.5 20.5 2 22l1.5-5.5z' }],
  ['path', { d: 'm15 5 4 4' }],
]);
export const IconArchive = defineIcon('archive', [
  ['rect', { x: 2, y: 3, width: 20, height: 5, rx: 1 }],
  ['path', { d: 'M4 8v11a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8' }],
  ['path', { d: 'M10 12h4' }],
]);
export const IconArchiveRestore = defineIcon('archive-restore', [
  ['rect', { x: 2, y: 3, width: 20, height: 5, rx: 1 }],
  ['path', { d: 'M4 8v11a2 2 0 0 0 2 2h2' }],
  ['path', { d: 'M20 8v11a2 2 0 0 1-2 2h-2' }],
  ['path', { d: 'm9 15 3-3 3 3' }],
  ['path', { d: 'M12 12v9' }],
]);
export const IconTrash = defineIcon('trash', [
  ['path', { d: 'M3 6h18' }],
  ['path', { d: 'M19 6v14a2 2 0 0 1-2 2H7a2 2 0 0 1-2-2V6' }],
  ['path', { d: 'M8 6V4a2 2 0 0 1 2-2h4a2 2 0 0 1 2 2v2' }],
]);
export const IconSave = defineIcon('save', [
  ['path', { d: 'M19 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h11l5 5v11a2 2 0 0 1-2 2z' }],
  ['path', { d: 'M17 21v-8H7v8' }],
  ['path', { d: 'M7 3v5h8' }],
]);
export const IconSend = defineIcon('send', [
  ['path', { d: 'M22 2 11 13' }],
  ['path', { d: 'M22 2 15 22l-4-9-9-4z' }],
]);
export const IconSearch = defineIcon('search', [
  ['circle', { cx: 11, cy: 11, r: 8 }],
  ['path', { d: 'm21 21-4.3-4.3' }],
]);
export const IconWrench = defineIcon('wrench', [
  ['path', { d: 'M14.7 6.3a1 1 0 0 0 0 1.4l1.6 1.6a1 1 0 0 0 1.4 0l3.8-3.8a6 6 0 0 1-7.9 7.9l-6.9 6.9a2.1 2.1 0 0 1-3-3l6.9-6.9a6 6 0 0 1 7.9-7.9z' }],
]);
export const IconChevronLeft = defineIcon('chevron-left', [['path', { d: 'm15 18-6-6 6-6' }]]);
export const IconChevronRight = defineIcon('chevron-right', [['path', { d: 'm9 18 6-6-6-6' }]]);
export const IconChevronDown = defineIcon('chevron-down', [['path', { d: 'm6 9 6 6 6-6' }]]);
export const IconShieldAlert = defineIcon('shield-alert', [
  ['path', { d: 'M12 22s8-4 8-10V5l-8-3-8 3v7c0 6 8 10 8 10z' }],
  ['path', { d: 'M12 8v4' }],
  ['path', { d: 'M12 16h.01' }],
]);
export const IconCheck = defineIcon('check', [['path', { d: 'M20 6 9 17l-5-5' }]]);
export const IconArrowLeft = defineIcon('arrow-left', [
  ['path', { d: 'm12 19-7-7 7-7' }],
  ['path', { d: 'M19 12H5' }],
]);
export const IconClipboardPlus = defineIcon('clipboard-plus', [
  ['rect', { x: 8, y: 2, width: 8, height: 4, rx: 1 }],
  ['path', { d: 'M16 4h2a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2h2' }],
  ['path', { d: 'M9 14h6' }],
  ['path', { d: 'M12 11v6' }],
]);
export const IconCalendarPlus = defineIcon('calendar-plus', [
  ['rect', { x: 3, y: 4, width: 18, height: 18, rx: 2 }],
  ['path', { d: 'M16 2v4' }],
  ['path', { d: 'M8 2v4' }],
  ['path', { d: 'M3 10h18' }],
  ['path', { d: 'M9 16h6' }],
  ['path', { d: 'M12 13v6' }],
]);
export const IconClock = defineIcon('clock', [
  ['circle', { cx: 12, cy: 12, r: 10 }],
  ['path', { d: 'M12 6v6l4 2' }],
]);
export const IconUser = defineIcon('user', [
  ['circle', { cx: 12, cy: 8, r: 4 }],
  ['path', { d: 'M4 21v-1a7 7 0 0 1 7-7h2a7 7 0 0 1 7 7v1' }],
]);
export const IconCalculator = defineIcon('calculator', [
  ['rect', { x: 4, y: 2, width: 16, height: 20, rx: 2 }],
  ['path', { d: 'M8 6h8' }],
  ['path', { d: 'M8 11h.01' }],
  ['path', { d: 'M12 11h.01' }],
  ['path', { d: 'M16 11h.01' }],
  ['path', { d: 'M8 15h.01' }],
  ['path', { d: 'M12 15h.01' }],
  ['path', { d: 'M16 15v3' }],
  ['path', { d: 'M8 18h4' }],
]);
export const IconPaintbrush = defineIcon('paintbrush', [
  ['path', { d: 'M18.4 2.6a2 2 0 0 1 2.9 2.9L13 13.8 10.2 11z' }],
  ['path', { d: 'M10 11.5c-2 0-3.5 1.4-3.5 3.4 0 1.6-.8 2.8-2.5 3.6 3.4 1.8 8.5.9 8.5-3.1' }],
]);
export const IconPackage = defineIcon('package', [
  ['path', { d: 'M21 8 12 3 3 8v8l9 5 9-5z' }],
  ['path', { d: 'm3 8 9 5 9-5' }],
  ['path', { d: 'M12 13v8' }],
  ['path', { d: 'm7.5 5.5 9 5' }],
]);
export const IconCamera = defineIcon('camera', [
  ['path', { d: 'M14.5 4h-5L7.5 7H4a2 2 0 0 0-2 2v9a2 2 0 0 0 2 2h16a2 2 0 0 0 2-2V9a2 2 0 0 0-2-2h-3.5z' }],
  ['circle', { cx: 12, cy: 13, r: 3.5 }],
]);
export const IconFileStack = defineIcon('file-stack', [
  ['path', { d: 'M16 2H9a2 2 0 0 0-2 2v11a2 2 0 0 0 2 2h9a2 2 0 0 0 2-2V6z' }],
  ['path', { d: 'M16 2v4h4' }],
  ['path', { d: 'M4 7v12a2 2 0 0 0 2 2h9' }],
]);
export const IconBookOpen = defineIcon('book-open', [
  ['path', { d: 'M2 4h6a4 4 0 0 1 4 4v13a3 3 0 0 0-3-3H2z' }],
  ['path', { d: 'M22 4h-6a4 4 0 0 0-4 4v13a3 3 0 0 1 3-3h7z' }],
]);
export const IconMail = defineIcon('mail', [
  ['rect', { x: 2, y: 4, width: 20, height: 16, rx: 2 }],
  ['path', { d: 'm22 7-10 6L2 7' }],
]);
export const IconPaperclip = defineIcon('paperclip', [
  ['path', { d: 'm21.4 11.1-9.2 9.2a6 6 0 0 1-8.5-8.5l9.2-9.2a4 4 0 0 1 5.7 5.7l-9.2 9.2a2 2 0 0 1-2.8-2.8l8.5-8.5' }],
]);
export const IconBan = defineIcon('ban', [
  ['circle', { cx: 12, cy: 12, r: 10 }],
  ['path', { d: 'm4.9 4.9 14.2 14.2' }],
]);
export const IconCopy = defineIcon('copy', [
  ['rect', { x: 8, y: 8, width: 14, height: 14, rx: 2 }],
  ['path', { d: 'M4 16a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2h10a2 2 0 0 1 2 2' }],
]);
export const IconShieldCheck = defineIcon('shield-check', [
  ['path', { d: 'M12 22s8-4 8-10V5l-8-3-8 3v7c0 6 8 10 8 10z' }],
  ['path', { d: 'm9 12 2 2 4-4' }],
]);
export const IconUndo2 = defineIcon('undo-2', [
  ['path', { d: 'M9 14 4 9l5-5' }],
  ['path', { d: 'M4 9h10.5a5.5 5.5 0 0 1 0 11H11' }],
]);
export const IconImagePlus = defineIcon('image-plus', [
  ['path', { d: 'M21 12v7a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h7' }],
  ['path', { d: 'M16 5h6M19 2v6' }],
  ['circle', { cx: 9, cy: 9, r: 2 }],
  ['path', { d: 'm21 15-3.1-3.1a2 2 0 0 0-2.8 0L6 21' }],
]);
export const IconImages = defineIcon('images', [
  ['rect', { x: 6, y: 2, width: 16, height: 16, rx: 2 }],
  ['path', { d: 'M2 6v14a2 2 0 0 0 2 2h14' }],
  ['circle', { cx: 12, cy: 8, r: 2 }],
  ['path', { d: 'm22 13-3-3a2 2 0 0 0-2.8 0L10 16' }],
]);
export const IconLightbulb = defineIcon('lightbulb', [
  ['path', { d: 'M15 14c.2-1 .7-1.7 1.5-2.5A6 6 0 1 0 6 8c0 1 .2 2.2 1.5 3.5.7.7 1.3 1.5 1.5 2.5' }],
  ['path', { d: 'M9 18h6' }],
  ['path', { d: 'M10 22h4' }],
]);
export const IconEye = defineIcon('eye', [
  ['path', { d: 'M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z' }],
  ['circle', { cx: 12, cy: 12, r: 3 }],
]);
export const IconEyeOff = defineIcon('eye-off', [
  ['path', { d: 'M10.7 5.1A10 10 0 0 1 12 5c6.5 0 10 7 10 7a17 17 0 0 1-2.2 3.1' }],
  ['path', { d: 'M6.6 6.6A17 17 0 0 0 2 12s3.5 7 10 7a9.7 9.7 0 0 0 5.4-1.6' }],
  ['path', { d: 'M9.9 9.9a3 3 0 0 0 4.2 4.2' }],
  ['path', { d: 'm2 2 20 20' }],
]);
export const IconFilePlus = defineIcon('file-plus', [
  ['path', { d: 'M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z' }],
  ['path', { d: 'M14 2v6h6' }],
  ['path', { d: 'M12 12v6M9 15h6' }],
]);
export const IconFileUp = defineIcon('file-up', [
  ['path', { d: 'M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z' }],
  ['path', { d: 'M14 2v6h6' }],
  ['path', { d: 'M12 18v-6' }],
  ['path', { d: 'm9 15 3-3 3 3' }],
]);
export const IconRefresh = defineIcon('refresh-cw', [
  ['path', { d: 'M3 12a9 9 0 0 1 15-6.7L21 8' }],
  ['path', { d: 'M21 3v5h-5' }],
  ['path', { d: 'M21 12a9 9 0 0 1-15 6.7L3 16' }],
  ['path', { d: 'M8 16H3v5' }],
]);
export const IconFileDown = defineIcon('file-down', [
  ['path', { d: 'M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z' }],
  ['path', { d: 'M14 2v6h6' }],
  ['path', { d: 'M12 12v6' }],
  ['path', { d: 'm9 15 3 3 3-3' }],
]);
export const IconFileChart = defineIcon('file-chart', [
  ['path', { d: 'M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z' }],
  ['path', { d: 'M14 2v6h6' }],
  ['path', { d: 'M8 18v-2M12 18v-5M16 18v-3' }],
]);
export const IconFileSpreadsheet = defineIcon('file-spreadsheet', [
  ['path', { d: 'M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z' }],
  ['path', { d: 'M14 2v6h6' }],
  ['path', { d: 'M8 13h8M8 17h8M12 13v4' }],
]);
export const IconFileSearch = defineIcon('file-search', [
  ['path', { d: 'M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h4' }],
  ['path', { d: 'M14 2v6h6v2' }],
  ['circle', { cx: 16.5, cy: 16.5, r: 2.5 }],
  ['path', { d: 'm18.3 18.3 2.2 2.2' }],
]);
export const IconCircle = defineIcon('circle', [['circle', { cx: 12, cy: 12, r: 10 }]]);
