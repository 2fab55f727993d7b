/** Temporary local addresses of fetched documents are released after 60 seconds. */
export const DOCUMENT_URL_LIFETIME_MS = 60_000;

/** What a user is told when the window of a document could not be opened. */
export const DOCUMENT_WINDOW_REFUSED =
  "Le document n'a pas pu s'ouvrir dans une nouvelle fenêtre : autorisez les fenêtres pop-up pour Norbela, puis réessayez.";

/**
 * Opens a fetched document (a receipt PDF…) in a new window that has no opener and gets no referrer.
 * `window.open` with the "noopener" feature never hands the window back, so a refused window could not
 * be told from an opened one: an empty window is opened instead, cut from this page, and made to load
 * the document through a no-referrer link of its own. Fails with a French message when the window is
 * refused (a pop-up blocker).
 */
export function openDocument(document: Blob): void {
  const opened = window.open('about:blank', '_blank');
  if (!opened) throw new Error(DOCUMENT_WINDOW_REFUSED);
  opened.opener = null;
  const url = URL.createObjectURL(document);
  const link = opened.document.createElement('a');
  link.href = url;
  link.rel = 'noopener noreferrer';
  opened.document.body.appendChild(link);
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), DOCUMENT_URL_LIFETIME_MS);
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
