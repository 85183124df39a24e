// Rules of the document tab that read no page state: the creation tiles with their conditions,
// the issued documents still to archive, and the texts of the lists.
import type { CaseDocument, DocumentListItem, EmailMessage, GeneratedDocumentKind } from '@/api/types';

export interface CreationFacts {
  hasCalculation: boolean;
  photoCount: number;
}

export interface CreationTile {
  kind: GeneratedDocumentKind;
  hintKey: string;
  // The key of the reason the tile cannot be used, or null when it can.
  reasonKey: string | null;
}

export function creationTiles(facts: CreationFacts): CreationTile[] {
  return [
    { kind: 'estimate', hintKey: 'caseview.hint_estimate', reasonKey: facts.hasCalculation ? null : 'caseview.disabled_no_calculation' },
    { kind: 'repair_order', hintKey: 'caseview.hint_repair_order', reasonKey: null },
    { kind: 'photo_report', hintKey: 'caseview.hint_photo_report', reasonKey: facts.photoCount > 0 ? null : 'caseview.disabled_no_photos' },
    { kind: 'handover', hintKey: 'caseview.hint_handover', reasonKey: null },
    { kind: 'acceptance', hintKey: 'caseview.hint_acceptance', reasonKey: null },
  ];
}

// The job's issued documents whose PDF is not among its case documents yet.
export function stillToArchive(issued: readonly DocumentListItem[], documents: readonly CaseDocument[]): DocumentListItem[] {
  const archived = new Set(documents.map((document) => document.issued_document_id).filter((id) => id !== null));
  return issued.filter((document) => !archived.has(document.id));
}

// A stored file is never shown as 0 KB: it exists, however small.
export const documentSizeKb = (bytes: number) => Math.max(1, Math.round(bytes / 1024));

export const recipientsText = (message: EmailMessage) => [...message.data.to, ...message.data.cc].join(', ');

export const attachmentsText = (message: EmailMessage) =>
  message.data.attachments.map((attachment) => attachment.file_name).join(', ');
