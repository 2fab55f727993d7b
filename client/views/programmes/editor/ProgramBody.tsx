import { Trash2 } from 'lucide-react';
import { Button, Label, Textarea } from '@/shared/ui';
import type { ProgramEdit } from '../programmes.queries';
import type { ProgramItem, SubjectProgram } from '../programmes.types';
import { ProgramChapter } from './ProgramChapter';
import { AddField } from './ProgramFields';
import { ProgramProgress } from './ProgramProgress';

interface ProgramBodyProps {
  program: SubjectProgram;
  description: string;
  busy: boolean;
  onDescription: (text: string) => void;
  onLeaveDescription: () => void;
  run: (change: ProgramEdit) => void;
  onRemoveItem: (item: ProgramItem) => void;
  onRemoveProgram: () => void;
}

/** The open programme: its progress, description and chapters, and the button that deletes it. */
export function ProgramBody({ program, description, busy, onDescription, onLeaveDescription, run, onRemoveItem, onRemoveProgram }: ProgramBodyProps) {
  return (
    <>
      {busy && <p className="text-sm text-slate-500">Enregistrement...</p>}
      <ProgramProgress program={program} />
      <div className="space-y-1.5">
        <Label htmlFor="program-description">Description (optionnel)</Label>
        <Textarea
          id="program-description"
          value={description}
          disabled={busy}
          placeholder="Objectifs, remarques générales sur le programme..."
          onChange={(e) => onDescription(e.target.value)}
          onBlur={onLeaveDescription}
        />
      </div>
      <div className="space-y-2">
        <div className="flex items-center justify-between">
          <h3 className="font-semibold text-slate-900">Chapitres</h3>
          <span className="text-xs text-slate-500">Durée prévue en heures</span>
        </div>
        {program.items.length === 0 && <p className="text-sm text-slate-500">Aucun chapitre. Ajoutez-en un ci-dessous.</p>}
        {program.items.map((chapter) => (
          <ProgramChapter key={chapter.id} chapter={chapter} busy={busy} run={run} onDelete={onRemoveItem} />
        ))}
        <AddField placeholder="Nouveau chapitre..." disabled={busy} onAdd={(title) => run({ kind: 'add', title, parentId: null })} />
      </div>
      <div className="flex justify-end">
        <Button variant="destructive" disabled={busy} onClick={onRemoveProgram}>
          <Trash2 /> Supprimer le programme
        </Button>
      </div>
    </>
  );
}
