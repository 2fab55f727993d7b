import { useState } from 'react';
import { ConfirmDialog, errorText } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Dialog, DialogBody, DialogContent, DialogDescription, DialogHeader, DialogTitle, Skeletons } from '@/shared/ui';
import { useDeleteProgram } from '../programmes.queries';
import type { ClassSubject, ProgramItem } from '../programmes.types';
import { ProgramBody } from './ProgramBody';
import { useProgramEditor } from './useProgramEditor';

export interface ProgramEditorDialogProps {
  schoolId: string;
  classroom: { id: string; fullName: string };
  subject: ClassSubject;
  onClose: () => void;
}

/** The programme of one subject of a class: every change is one request, whose answer replaces the programme shown. */
export function ProgramEditorDialog({ schoolId, classroom, subject, onClose }: ProgramEditorDialogProps) {
  const editor = useProgramEditor(schoolId, classroom.id, subject);
  const { program, busy, run } = editor;
  const [removing, setRemoving] = useState<ProgramItem | null>(null);
  const [removingProgram, setRemovingProgram] = useState(false);
  const remove = useDeleteProgram(schoolId, classroom.id);

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()} busy={busy}>
      <DialogContent size="xl">
        <DialogHeader>
          <DialogTitle>Programme — {subject.course.name}</DialogTitle>
          <DialogDescription>{classroom.fullName}</DialogDescription>
        </DialogHeader>
        <DialogBody className="max-h-[70vh] space-y-4 overflow-y-auto">
          {!program ? (
            <Skeletons count={3} className="block h-12 rounded-lg" />
          ) : (
            <ProgramBody
              program={program}
              description={editor.description}
              busy={busy}
              onDescription={editor.setDescription}
              onLeaveDescription={editor.leaveDescription}
              run={(change) => void run(change)}
              onRemoveItem={setRemoving}
              onRemoveProgram={() => setRemovingProgram(true)}
            />
          )}
        </DialogBody>
      </DialogContent>
      <ConfirmDialog
        open={removing !== null}
        onOpenChange={(open) => !open && setRemoving(null)}
        title="Supprimer cet élément"
        description={`« ${removing?.title ?? ''} » et ses sous-éléments seront supprimés. Cette action est irréversible.`}
        confirmLabel="Supprimer"
        destructive
        onConfirm={async () => {
          if (removing && !(await run({ kind: 'remove', itemId: removing.id }))) throw new Error('refusé');
        }}
      />
      <ConfirmDialog
        open={removingProgram}
        onOpenChange={setRemovingProgram}
        title="Supprimer le programme"
        description={`Tout le programme de ${subject.course.name} en ${classroom.fullName} sera supprimé, y compris la progression enregistrée. Cette action est irréversible.`}
        confirmLabel="Supprimer"
        destructive
        onConfirm={async () => {
          try {
            await remove.mutateAsync(program?.id ?? '');
          } catch (error) {
            toast.error('Erreur', { description: errorText(error, 'Erreur lors de la suppression') });
            throw error;
          }
          onClose();
        }}
      />
    </Dialog>
  );
}
