import { useEffect, useState, type KeyboardEvent } from 'react';
import { Check, Pencil, Plus, Trash2, X } from 'lucide-react';
import { Button, Input } from '@/shared/ui';
import { parseDuration, renamedTitle } from '../programRules';
import type { ProgramItem } from '../programmes.types';

/** A title that becomes a field on "rename": Enter or the tick saves, Escape or the cross restores it. */
export function EditableTitle({ title, disabled, bold, onRename, onDelete }: { title: string; disabled: boolean; bold?: boolean; onRename: (title: string) => void; onDelete: () => void }) {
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
export function AddField({ placeholder, disabled, onAdd }: { placeholder: string; disabled: boolean; onAdd: (title: string) => void }) {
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
export function DurationField({ chapter, disabled, onSave }: { chapter: ProgramItem; disabled: boolean; onSave: (hours: number | null) => void }) {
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

