import { useCallback, useState } from 'react';
import { uploadAttachment } from '../directory.service';
import type { Attachment, AttachmentKind } from '../directory.types';

/** Shown when a save was queued offline while files were waiting: files are never queued. */
export const FILES_NOT_ATTACHED_TEXT =
  "Enregistrement mis en attente hors-ligne : les pièces jointes n'ont pas été jointes. Ajoutez-les une fois la connexion rétablie.";

export type SaveOutcome =
  /** Saved, every pending file attached. */
  | 'saved'
  /** The save was queued offline (no id came back): nothing was uploaded, and `filesLeft` files were waiting. */
  | { queued: true; filesLeft: number };

/**
 * What an accounting form with documents keeps between its submits: the id of the record once saved and the
 * files still to attach. The first successful save of a new record gives the dialog that id, so a retry after
 * a failed upload updates the same record (never a second one) and sends only the files not yet attached.
 */
export function useAttachmentsDraft(kind: AttachmentKind, recordId: string | null) {
  const [savedId, setSavedId] = useState<string | null>(recordId);
  const [pending, setPending] = useState<File[]>([]);
  const [attached, setAttached] = useState<Attachment[]>([]);

  /** Back to the record the dialog opens on (at every opening and closing). */
  const reset = useCallback((id: string | null) => {
    setSavedId(id);
    setPending([]);
    setAttached([]);
  }, []);

  /**
   * Saves (`save` gets the id to update, none for a creation, and answers the saved id; none when the write was
   * queued), then uploads the pending files one per request, in order. A failed upload throws its error; the
   * files already sent leave the list.
   */
  const saveThenUpload = useCallback(
    async (save: (id: string | null) => Promise<string | null | undefined>): Promise<SaveOutcome> => {
      const id = await save(savedId);
      if (!id) return { queued: true, filesLeft: pending.length };
      setSavedId(id);
      let rest = pending;
      for (const file of pending) {
        const answer = await uploadAttachment(kind, id, file);
        rest = rest.slice(1);
        setPending(rest);
        const attachment = answer?.attachment;
        if (attachment) setAttached((list) => [...list, attachment]);
      }
      return 'saved';
    },
    [kind, savedId, pending],
  );

  return {
    /** The record being edited: the one opened, or the one this dialog created. */
    savedId,
    isEditing: savedId !== null,
    pending,
    setPending,
    /** Documents sent by this dialog (shown with the record's own until the list is read again). */
    attached,
    reset,
    saveThenUpload,
  };
}
