import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { uploadAttachment } from '../directory.service';
import { useAttachmentsDraft } from './attachments';

vi.mock('../directory.service', () => ({ uploadAttachment: vi.fn() }));
const upload = vi.mocked(uploadAttachment);

const file = (name: string) => new File(['%PDF-'], name, { type: 'application/pdf' });

describe('useAttachmentsDraft', () => {
  beforeEach(() => upload.mockReset());

  it('uploads the pending files one per request, in order, after a single save', async () => {
    const order: string[] = [];
    upload.mockImplementation(async (_kind, owner, f) => {
      order.push(`${owner}:${f?.name}`);
      return { message: 'ok', attachment: { id: f?.name, url: '', originalName: f?.name, filename: f?.name } };
    });
    const save = vi.fn(async () => 'r1');
    const { result } = renderHook(() => useAttachmentsDraft('recette', null));
    act(() => result.current.setPending([file('a.pdf'), file('b.pdf')]));
    let outcome: unknown;
    await act(async () => {
      outcome = await result.current.saveThenUpload(save);
    });
    expect(outcome).toBe('saved');
    expect(save).toHaveBeenCalledTimes(1);
    expect(save).toHaveBeenCalledWith(null);
    expect(order).toEqual(['r1:a.pdf', 'r1:b.pdf']);
    expect(result.current.pending).toEqual([]);
  });

  it('after a failed upload, the retry updates the created record and sends only the files left', async () => {
    upload.mockResolvedValueOnce({ message: 'ok' }).mockRejectedValueOnce(new Error('Fichier refusé.')).mockResolvedValue({ message: 'ok' });
    const save = vi.fn(async (id: string | null) => id ?? 'new-id');
    const { result } = renderHook(() => useAttachmentsDraft('donation_externe', null));
    act(() => result.current.setPending([file('a.pdf'), file('b.pdf')]));
    await act(async () => {
      await expect(result.current.saveThenUpload(save)).rejects.toThrow('Fichier refusé.');
    });
    expect(result.current.isEditing).toBe(true);
    expect(result.current.pending.map((f) => f.name)).toEqual(['b.pdf']);

    await act(async () => {
      await result.current.saveThenUpload(save);
    });
    // The second save is an update of the record created by the first, never a second creation.
    expect(save.mock.calls).toEqual([[null], ['new-id']]);
    expect(upload.mock.calls.map(([, owner, f]) => `${owner}:${f.name}`)).toEqual(['new-id:a.pdf', 'new-id:b.pdf', 'new-id:b.pdf']);
  });

  it('a save queued offline uploads nothing and tells how many files were left out', async () => {
    const { result } = renderHook(() => useAttachmentsDraft('recette', null));
    act(() => result.current.setPending([file('a.pdf')]));
    let outcome: unknown;
    await act(async () => {
      outcome = await result.current.saveThenUpload(async () => undefined);
    });
    expect(outcome).toEqual({ queued: true, filesLeft: 1 });
    expect(upload).not.toHaveBeenCalled();
  });
});
