import { FileText, Paperclip, X } from 'lucide-react';
import { useState } from 'react';
import { uploadUrl } from '@/core/api';
import { errorText } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Button, Label } from '@/shared/ui';
import type { Attachment } from '../directory.types';

export const ATTACHMENT_TYPES = 'image/jpeg,image/png,image/gif,image/webp,application/pdf';

export interface AttachmentsPickerProps {
  /** Documents already attached to the record. */
  existing: Attachment[];
  /** Removes an attached document at once (a DELETE); its failure is shown as "Suppression impossible". */
  onRemoveExisting: (attachment: Attachment) => Promise<unknown>;
  /** Files chosen, sent after the save. */
  pending: File[];
  onPendingChange: (files: File[]) => void;
  disabled?: boolean;
}

/** "Pièces justificatives": the attached documents and the files waiting to be sent after the save. */
export function AttachmentsPicker({ existing, onRemoveExisting, pending, onPendingChange, disabled }: AttachmentsPickerProps) {
  const [removing, setRemoving] = useState<string | null>(null);
  const remove = async (attachment: Attachment) => {
    setRemoving(attachment.id);
    try {
      await onRemoveExisting(attachment);
    } catch (failure) {
      toast.error(errorText(failure, 'Suppression impossible'));
    } finally {
      setRemoving(null);
    }
  };
  return (
    <div className="space-y-2">
      <Label htmlFor="attachments-input">Pièces justificatives</Label>
      <ul className="space-y-1.5" aria-label="Pièces justificatives">
        {existing.map((a) => (
          <li key={a.id} className="flex items-center gap-2 rounded-lg border border-slate-200 px-3 py-1.5 text-sm">
            <FileText aria-hidden className="size-4 shrink-0 text-slate-400" />
            <a className="min-w-0 flex-1 truncate text-brand underline" href={uploadUrl(a.url || a.filename)} target="_blank" rel="noreferrer">
              {a.originalName || a.filename}
            </a>
            <Button type="button" variant="ghost" size="icon-sm" aria-label={`Supprimer ${a.originalName}`} disabled={disabled || removing === a.id} onClick={() => void remove(a)}>
              <X aria-hidden className="size-4" />
            </Button>
          </li>
        ))}
        {pending.map((file, index) => (
          <li key={`${file.name}-${index}`} className="flex items-center gap-2 rounded-lg border border-dashed border-slate-300 px-3 py-1.5 text-sm">
            <Paperclip aria-hidden className="size-4 shrink-0 text-slate-400" />
            <span className="min-w-0 flex-1 truncate">{file.name}</span>
            <span className="text-xs text-slate-500">à envoyer</span>
            <Button
              type="button"
              variant="ghost"
              size="icon-sm"
              aria-label={`Retirer ${file.name}`}
              disabled={disabled}
              onClick={() => onPendingChange(pending.filter((_, i) => i !== index))}
            >
              <X aria-hidden className="size-4" />
            </Button>
          </li>
        ))}
      </ul>
      <input
        id="attachments-input"
        type="file"
        multiple
        accept={ATTACHMENT_TYPES}
        disabled={disabled}
        className="block w-full text-sm text-slate-600 file:mr-3 file:rounded-md file:border-0 file:bg-brand-50 file:px-3 file:py-1.5 file:text-sm file:font-medium file:text-brand"
        onChange={(e) => {
          const chosen = [...(e.target.files ?? [])];
          e.target.value = '';
          if (chosen.length) onPendingChange([...pending, ...chosen]);
        }}
      />
      <p className="text-xs text-slate-500">Images (JPEG, PNG, GIF, WebP) ou PDF, 5 Mo au plus par fichier.</p>
    </div>
  );
}
