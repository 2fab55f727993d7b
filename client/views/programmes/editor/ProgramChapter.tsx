import { useState } from 'react';
import { ChevronDown, ChevronRight, Circle, CircleCheck } from 'lucide-react';
import { Badge, Button } from '@/shared/ui';
import type { ProgramEdit } from '../programmes.queries';
import { pacingBadge, STATUS_VARIANTS } from '../programRules';
import type { ProgramItem } from '../programmes.types';
import { AddField, DurationField, EditableTitle } from './ProgramFields';

export function PacingBadge({ status }: { status: string | null | undefined }) {
  const badge = pacingBadge(status);
  return badge ? <Badge variant={badge.variant}>{badge.text}</Badge> : null;
}

function StatusBadge({ item }: { item: ProgramItem }) {
  return <Badge variant={STATUS_VARIANTS[item.status] ?? 'muted'}>{item.statusLabel}</Badge>;
}

export function ProgramChapter({ chapter, busy, run, onDelete }: { chapter: ProgramItem; busy: boolean; run: (edit: ProgramEdit) => void; onDelete: (item: ProgramItem) => void }) {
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

