import { afterEach, describe, expect, it, vi } from 'vitest';
import { DOCUMENT_WINDOW_REFUSED, openDocument } from './documents';

afterEach(() => vi.restoreAllMocks());

/** A window as `window.open` hands it back, with the link its page is made to follow. */
function fakeWindow() {
  const page = document.implementation.createHTMLDocument('');
  const followed: { href: string; rel: string; target: string }[] = [];
  page.addEventListener('click', (event) => {
    const link = event.target as HTMLAnchorElement;
    followed.push({ href: link.href, rel: link.rel, target: link.target });
    event.preventDefault();
  });
  return { win: { opener: window as unknown, document: page }, followed };
}

describe('openDocument', () => {
  it('opens the document in a window that has no opener and gets no referrer', () => {
    const { win, followed } = fakeWindow();
    const open = vi.spyOn(window, 'open').mockReturnValue(win as unknown as Window);
    vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:app://localhost/recu-1');
    vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined);
    openDocument(new Blob(['%PDF-'], { type: 'application/pdf' }));
    expect(open).toHaveBeenCalledWith('about:blank', '_blank');
    expect(win.opener).toBeNull();
    expect(followed).toEqual([{ href: 'blob:app://localhost/recu-1', rel: 'noopener noreferrer', target: '' }]);
  });

  it('fails with a French message when the window is refused, keeping no document address', () => {
    vi.spyOn(window, 'open').mockReturnValue(null);
    const create = vi.spyOn(URL, 'createObjectURL');
    expect(() => openDocument(new Blob(['%PDF-']))).toThrow(DOCUMENT_WINDOW_REFUSED);
    expect(create).not.toHaveBeenCalled();
  });
});
