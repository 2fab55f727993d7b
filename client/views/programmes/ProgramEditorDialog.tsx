import { useEffect, useState, type KeyboardEvent } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { Check, ChevronDown, ChevronRight, Circle, CircleCheck, Pencil, Plus, Trash2, X } from 'lucide-react';
import { ConfirmDialog, errorText } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Badge, Button, Dialog, DialogBody, DialogContent, DialogDescription, DialogHeader, DialogTitle, Input, Label, Skeletons, Textarea } from '@/shared/ui';
import { openProgram, refreshSubjects, useDeleteProgram, useEditProgram, type ProgramEdit } from './programmes.queries';
import { changedDescription, isProgram, pacingBadge, parseDuration, renamedTitle, STATUS_VARIANTS } from './programRules';
import { ProgressBar } from './ProgressBar';
import type { ClassSubject, ProgramItem, SubjectProgram } from './programmes.types';

function PacingBadge({ status }: { status: string | null | undefined }) {
  const badge = pacingBadge(status);
  return badge ? <Badge variant={badge.variant}>{badge.text}</Badge> : null;
}

function StatusBadge({ item }: { item: ProgramItem }) {
  return <Badge variant={STATUS_VARIANTS[item.status] ?? 'muted'}>{item.statusLabel}</Badge>;
}

/** A title that becomes a field on "rename": Enter or the tick saves, Escape or the cross restores it. */
function EditableTitle({ title, disabled, bold, onRename, onDelete }: { title: string; disabled: boolean; bold?: boolean; onRename: (title: string) => void; onDelete: () => void }) {
  const [typed, setTyped] = useState<string | null>(null);
  const confirm = () => {
    const next = renamedTitle(typed ?? '', title);
    setTyped(null);
    if (next) onRename(next);
  };
  if (typed !== null) {
    return (
      <div className="flex flex-1 items-center gap-1">
        <Input
          aria-label="Nouveau titre"
          value={typed}
          disabled={disabled}
          autoFocus
          onChange={(e) => setTyped(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') confirm();
            if (e.key === 'Escape') {
              e.stopPropagation();
              setTyped(null);
            }
          }}
        />
        <Button size="icon-sm" variant="ghost" aria-label="Confirmer" disabled={disabled} onClick={confirm}>
          <Check />
        </Button>
        <Button size="icon-sm" variant="ghost" aria-label="Annuler" disabled={disabled} onClick={() => setTyped(null)}>
          <X />
        </Button>
      </div>
    );
  }
  return (
    <div className="flex flex-1 items-center gap-1">
      <span className={bold ? 'font-semibold text-slate-900' : 'text-slate-800'}>{title}</span>
      <Button size="icon-sm" variant="ghost" aria-label={`Renommer ${title}`} disabled={disabled} onClick={() => setTyped(title)}>
        <Pencil />
      </Button>
      <Button size="icon-sm" variant="ghost" aria-label={`Supprimer ${title}`} disabled={disabled} onClick={onDelete}>
        <Trash2 />
      </Button>
    </div>
  );
}

/** A text field with an add button; Enter adds too; the field empties after adding. */
function AddField({ placeholder, disabled, onAdd }: { placeholder: string; disabled: boolean; onAdd: (title: string) => void }) {
  const [text, setText] = useState('');
  const add = () => {
    const title = text.trim();
    if (!title) return;
    onAdd(title);
    setText('');
  };
  return (
    <div className="flex items-center gap-2">
      <Input value={text} placeholder={placeholder} aria-label={placeholder} disabled={disabled} onChange={(e) => setText(e.target.value)} onKeyDown={(e) => e.key === 'Enter' && add()} />
      <Button size="icon" variant="outline" aria-label="Ajouter" disabled={disabled || !text.trim()} onClick={add}>
        <Plus />
      </Button>
    </div>
  );
}

/** Hours of a chapter, saved when the field is left (Enter leaves it); nothing sent when unchanged. */
function DurationField({ chapter, disabled, onSave }: { chapter: ProgramItem; disabled: boolean; onSave: (hours: number | null) => void }) {
  const [text, setText] = useState(chapter.expectedDuration === null ? '' : String(chapter.expectedDuration));
  useEffect(() => setText(chapter.expectedDuration === null ? '' : String(chapter.expectedDuration)), [chapter.expectedDuration]);
  const leave = () => {
    const hours = parseDuration(text);
    if (hours !== chapter.expectedDuration) onSave(hours);
    else setText(hours === null ? '' : String(hours));
  };
  const enter = (e: KeyboardEvent<HTMLInputElement>) => e.key === 'Enter' && e.currentTarget.blur();
  return (
    <div className="flex items-center gap-1">
      <Input className="w-20" aria-label={`Durée prévue de ${chapter.title}`} placeholder="—" value={text} disabled={disabled} onChange={(e) => setText(e.target.value)} onBlur={leave} onKeyDown={enter} />
      <span className="text-sm text-slate-500">h</span>
    </div>
  );
}

function Chapter({ chapter, busy, run, onDelete }: { chapter: ProgramItem; busy: boolean; run: (edit: ProgramEdit) => void; onDelete: (item: ProgramItem) => void }) {
  const [open, setOpen] = useState(true);
  const Fold = open ? ChevronDown : ChevronRight;
  const covered = chapter.sessionCount > 0 || chapter.pacing !== null;
  return (
    <div className="space-y-2 rounded-lg border border-slate-200 p-3" data-testid="program-chapter">
      <div className="flex items-center gap-2">
        <Button size="icon-sm" variant="ghost" aria-label={open ? 'Replier' : 'Déplier'} aria-expanded={open} onClick={() => setOpen(!open)}>
          <Fold />
        </Button>
        <EditableTitle title={chapter.title} bold disabled={busy} onRename={(title) => run({ kind: 'rename', itemId: chapter.id, title })} onDelete={() => onDelete(chapter)} />
        <DurationField chapter={chapter} disabled={busy} onSave={(expectedDuration) => run({ kind: 'duration', itemId: chapter.id, expectedDuration })} />
        {chapter.isLeaf ? (
          <StatusBadge item={chapter} />
        ) : (
          <span className="text-sm text-slate-600">
            {chapter.doneLeafCount}/{chapter.leafCount}
          </span>
        )}
      </div>
      {covered && (
        <div className="flex items-center gap-2 pl-10 text-xs text-slate-600">
          <span>
            Réel {chapter.realHours}h · {chapter.sessionCount} séance(s)
          </span>
          <PacingBadge status={chapter.pacing?.status} />
        </div>
      )}
      {open && (
        <div className="space-y-2 pl-10">
          {chapter.children.map((item) => {
            const Tick = item.status === 'done' ? CircleCheck : Circle;
            return (
              <div key={item.id} className="flex items-center gap-2" data-testid="program-item">
                <Tick className={item.status === 'done' ? 'size-4 text-emerald-600' : 'size-4 text-slate-400'} aria-hidden />
                <EditableTitle title={item.title} disabled={busy} onRename={(title) => run({ kind: 'rename', itemId: item.id, title })} onDelete={() => onDelete(item)} />
                <StatusBadge item={item} />
              </div>
            );
          })}
          <AddField placeholder="Nouveau sous-élément..." disabled={busy} onAdd={(title) => run({ kind: 'add', title, parentId: chapter.id })} />
        </div>
      )}
    </div>
  );
}

function Progress({ program }: { program: SubjectProgram }) {
  const pacing = program.pacing;
  return (
    <div className="space-y-1 rounded-lg bg-slate-50 p-3 text-sm text-slate-700">
      <ProgressBar percent={program.progressPercent} />
      <div>
        {program.doneLeafCount}/{program.leafCount} élément(s) traité(s)
      </div>
      {pacing && (
        <div className="flex flex-wrap items-center gap-2">
          <span>
            Temps réel: {pacing.realHours}h / {pacing.plannedHours}h prévu(s) · {pacing.sessionCount} séance(s)
          </span>
          <span>
            Contenu traité {pacing.contentDonePercent}% · temps consommé {pacing.budgetConsumedPercent}%
          </span>
          <PacingBadge status={pacing.status} />
        </div>
      )}
    </div>
  );
}

export interface ProgramEditorDialogProps {
  schoolId: string;
  classroom: { id: string; fullName: string };
  subject: ClassSubject;
  onClose: () => void;
}

/** The programme of one subject of a class: every change is one request, whose answer replaces the programme shown. */
export function ProgramEditorDialog({ schoolId, classroom, subject, onClose }: ProgramEditorDialogProps) {
  const queryClient = useQueryClient();
  const [program, setProgram] = useState<SubjectProgram | null>(null);
  const [description, setDescription] = useState('');
  const [busy, setBusy] = useState(false);
  const [removing, setRemoving] = useState<ProgramItem | null>(null);
  const [removingProgram, setRemovingProgram] = useState(false);
  const programId = program?.id ?? '';
  const edit = useEditProgram(schoolId, classroom.id, programId);
  const remove = useDeleteProgram(schoolId, classroom.id);
  const existingId = subject.program?.id ?? null;

  useEffect(() => {
    let current = true;
    openProgram(schoolId, classroom.id, subject.course.id, existingId).then(
      (answer) => {
        if (!current || !isProgram(answer)) return;
        setProgram(answer);
        setDescription(answer.description ?? '');
        if (!existingId) void refreshSubjects(queryClient, schoolId, classroom.id);
      },
      (error: unknown) => current && toast.error('Erreur', { description: errorText(error, 'Impossible de charger le programme.') }),
    );
    return () => {
      current = false;
    };
  }, [schoolId, classroom.id, subject.course.id, existingId, queryClient]);

  const run = async (change: ProgramEdit) => {
    setBusy(true);
    try {
      const answer = await edit.mutateAsync(change);
      if (isProgram(answer)) {
        setProgram(answer);
        if (change.kind === 'description') setDescription(answer.description ?? '');
      }
      return true;
    } catch (error) {
      toast.error('Erreur', { description: errorText(error, 'Erreur lors de la sauvegarde') });
      return false;
    } finally {
      setBusy(false);
    }
  };

  const leaveDescription = () => {
    if (!program) return;
    const change = changedDescription(description, program.description);
    if (change) void run({ kind: 'description', ...change });
  };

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
            <>
              {busy && <p className="text-sm text-slate-500">Enregistrement...</p>}
              <Progress program={program} />
              <div className="space-y-1.5">
                <Label htmlFor="program-description">Description (optionnel)</Label>
                <Textarea
                  id="program-description"
                  value={description}
                  disabled={busy}
                  placeholder="Objectifs, remarques générales sur le programme..."
                  onChange={(e) => setDescription(e.target.value)}
                  onBlur={leaveDescription}
                />
              </div>
              <div className="space-y-2">
                <div className="flex items-center justify-between">
                  <h3 className="font-semibold text-slate-900">Chapitres</h3>
                  <span className="text-xs text-slate-500">Durée prévue en heures</span>
                </div>
                {program.items.length === 0 && <p className="text-sm text-slate-500">Aucun chapitre. Ajoutez-en un ci-dessous.</p>}
                {program.items.map((chapter) => (
                  <Chapter key={chapter.id} chapter={chapter} busy={busy} run={(change) => void run(change)} onDelete={setRemoving} />
                ))}
                <AddField placeholder="Nouveau chapitre..." disabled={busy} onAdd={(title) => void run({ kind: 'add', title, parentId: null })} />
              </div>
              <div className="flex justify-end">
                <Button variant="destructive" disabled={busy} onClick={() => setRemovingProgram(true)}>
                  <Trash2 /> Supprimer le programme
                </Button>
              </div>
            </>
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
            await remove.mutateAsync(programId);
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
