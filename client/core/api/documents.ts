/** Temporary local addresses of fetched documents are released after 60 seconds. */
export const DOCUMENT_URL_LIFETIME_MS = 60_000;

/** Opens a fetched document (a receipt PDF…) in a new window. Answers false when the window was refused. */
export function openDocument(document: Blob): boolean {
  const url = URL.createObjectURL(document);
  const opened = window.open(url, '_blank');
  setTimeout(() => URL.revokeObjectURL(url), DOCUMENT_URL_LIFETIME_MS);
  return opened !== null;
}

/** Saves a fetched document under the given file name. */
export function saveDocument(document: Blob, fileName: string): void {
  const url = URL.createObjectURL(document);
  const link = window.document.createElement('a');
  link.href = url;
  link.download = fileName.replace(/[\\/]/g, '-');
  link.rel = 'noopener';
  window.document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), DOCUMENT_URL_LIFETIME_MS);
}

/**
 * A file name made of lower-case letters, digits and "-" only: "Relevé 6e  A" → "releve-6e-a".
 * Accents are folded first.
 */
export function fileSlug(text: string): string {
  return text
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
}
