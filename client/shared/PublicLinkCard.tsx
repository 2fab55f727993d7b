import { Copy, ExternalLink, Share2 } from 'lucide-react';
import { apiBaseUrl } from '@/core/api';
import { Button, Tooltip, cn } from '@/shared/ui';
import { toast } from '@/shared/toast';

export type PublicPage = 'inscription' | 'paiement-scolarite' | 'recrutement' | 'inscription-vacances';

/** A school's public address on the server: base URL, the page's path, then the school id. */
export function publicLinkUrl(page: PublicPage, schoolId: string): string {
  return `${apiBaseUrl()}/${page}/${encodeURIComponent(schoolId)}`;
}

export interface PublicLinkCardProps {
  title: string;
  description?: string;
  url: string;
  /** Toast after a copy. */
  copiedText?: string;
  className?: string;
}

async function copy(url: string, copiedText: string) {
  try {
    await navigator.clipboard.writeText(url);
    toast.success(copiedText);
  } catch {
    toast.error('Impossible de copier le lien');
  }
}

async function share(title: string, url: string, copiedText: string) {
  if (typeof navigator.share === 'function') {
    try {
      await navigator.share({ title, url });
      return;
    } catch (error) {
      if ((error as Error)?.name === 'AbortError') return;
    }
  }
  // No share sheet here: the address goes to the clipboard instead.
  await copy(url, copiedText);
}

/** A public address with copy, share and open buttons. */
export function PublicLinkCard({ title, description, url, copiedText = 'Lien copié dans le presse-papiers', className }: PublicLinkCardProps) {
  return (
    <div className={cn('rounded-xl border border-slate-200 bg-slate-50/60 p-4', className)}>
      <p className="font-medium text-slate-900">{title}</p>
      {description && <p className="mt-0.5 text-sm text-slate-500">{description}</p>}
      <div className="mt-3 flex items-center gap-2">
        <code className="min-w-0 flex-1 truncate rounded-lg border border-slate-200 bg-white px-3 py-2 font-mono text-xs text-slate-700" title={url}>
          {url}
        </code>
        <Tooltip content="Copier">
          <Button variant="outline" size="icon-sm" aria-label="Copier" onClick={() => void copy(url, copiedText)}>
            <Copy />
          </Button>
        </Tooltip>
        <Tooltip content="Partager">
          <Button variant="outline" size="icon-sm" aria-label="Partager" onClick={() => void share(title, url, copiedText)}>
            <Share2 />
          </Button>
        </Tooltip>
        <Tooltip content="Ouvrir">
          <Button variant="outline" size="icon-sm" aria-label="Ouvrir" onClick={() => window.open(url, '_blank', 'noopener,noreferrer')}>
            <ExternalLink />
          </Button>
        </Tooltip>
      </div>
    </div>
  );
}
