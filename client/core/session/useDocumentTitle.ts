import { useEffect } from 'react';

/** Names the window "{name} - Norbela" while the screen is shown, then puts the previous title back. */
export function useDocumentTitle(name: string): void {
  useEffect(() => {
    const previous = document.title;
    document.title = `${name} - Norbela`;
    return () => {
      document.title = previous;
    };
  }, [name]);
}
