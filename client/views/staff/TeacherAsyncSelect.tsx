import { useEffect, useRef, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Check, ChevronsUpDown, Loader2, Search, X } from 'lucide-react';
import { cn, fieldClass, Skeleton } from '@/shared/ui';
import { searchTeachersQuery } from './teachers.queries';
import type { SchoolTeacher } from './teacher.types';

/** Delay between the last keystroke and the search. */
export const TEACHER_SEARCH_DELAY_MS = 300;

export interface TeacherAsyncSelectProps {
  schoolId: string;
  /** The chosen teacher's membership id ('' for none). */
  value: string;
  onChange: (membershipId: string, teacher: SchoolTeacher | null) => void;
  placeholder?: string;
  disabled?: boolean;
  className?: string;
  id?: string;
  /** Accessible name of the picker (its placeholder unless given). */
  ariaLabel?: string;
}

function useDebounced(value: string, delay: number) {
  const [debounced, setDebounced] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setDebounced(value), delay);
    return () => clearTimeout(timer);
  }, [value, delay]);
  return debounced;
}

/** A teacher picker that searches the school's teachers as the user types. */
export function TeacherAsyncSelect({ schoolId, value, onChange, placeholder = 'Rechercher un enseignant...', disabled, className, id, ariaLabel }: TeacherAsyncSelectProps) {
  const [open, setOpen] = useState(false);
  const [text, setText] = useState('');
  const [chosen, setChosen] = useState<SchoolTeacher | null>(null);
  const root = useRef<HTMLDivElement>(null);
  const search = useDebounced(text.trim(), TEACHER_SEARCH_DELAY_MS);
  const results = useQuery(searchTeachersQuery(schoolId, search, open && search !== ''));

  // Given an id without its teacher: take the name from the first result list that holds him.
  useEffect(() => {
    if (!value) setChosen(null);
    else if (chosen?.id !== value) {
      const match = results.data?.find((t) => t.id === value);
      if (match) setChosen(match);
    }
  }, [value, results.data, chosen]);

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (e: PointerEvent) => {
      if (root.current && !root.current.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener('pointerdown', onPointerDown);
    return () => document.removeEventListener('pointerdown', onPointerDown);
  }, [open]);

  const pick = (teacher: SchoolTeacher) => {
    setChosen(teacher);
    setOpen(false);
    setText('');
    onChange(teacher.id, teacher);
  };

  const shownName = value && chosen?.id === value ? chosen.fullname : '';

  return (
    <div ref={root} className={cn('relative', className)}>
      <div
        className={cn(fieldClass, 'flex h-10 items-center gap-2 pr-2', disabled ? 'cursor-not-allowed opacity-60' : 'cursor-pointer')}
        role="combobox"
        id={id}
        aria-label={ariaLabel ?? placeholder}
        aria-expanded={open}
        aria-haspopup="listbox"
        aria-disabled={disabled || undefined}
        tabIndex={disabled ? -1 : 0}
        onClick={() => !disabled && setOpen((o) => !o)}
        onKeyDown={(e) => {
          if (!disabled && (e.key === 'Enter' || e.key === ' ' || e.key === 'ArrowDown')) {
            e.preventDefault();
            setOpen(true);
          }
        }}
      >
        <span className={cn('flex-1 truncate', !shownName && 'text-slate-400')}>{shownName || placeholder}</span>
        {value && !disabled && (
          <button
            type="button"
            aria-label="Effacer"
            className="cursor-pointer rounded p-0.5 text-slate-400 hover:bg-slate-100 hover:text-slate-700"
            onClick={(e) => {
              e.stopPropagation();
              setChosen(null);
              onChange('', null);
            }}
          >
            <X aria-hidden className="size-4" />
          </button>
        )}
        <ChevronsUpDown aria-hidden className="size-4 shrink-0 text-slate-400" />
      </div>
      {open && (
        <div className="absolute z-50 mt-1 w-full overflow-hidden rounded-lg border border-slate-200 bg-white shadow-lg">
          <div className="flex items-center gap-2 border-b border-slate-100 px-3">
            <Search aria-hidden className="size-4 text-slate-400" />
            <input
              autoFocus
              className="h-10 flex-1 bg-transparent text-sm outline-none placeholder:text-slate-400"
              placeholder="Tapez pour rechercher..."
              aria-label="Tapez pour rechercher..."
              value={text}
              onChange={(e) => setText(e.target.value)}
            />
            {results.isFetching && <Loader2 aria-label="Recherche en cours" className="size-4 animate-spin text-slate-400" />}
          </div>
          <ul role="listbox" className="max-h-64 overflow-y-auto p-1">
            {search === '' ? (
              <li className="px-3 py-6 text-center text-sm text-slate-500">Tapez pour rechercher un enseignant</li>
            ) : results.isLoading ? (
              Array.from({ length: 3 }, (_, i) => (
                <li key={i} data-testid="teacher-skeleton" className="px-3 py-2">
                  <Skeleton className="h-4 w-2/3 rounded bg-slate-200" />
                  <Skeleton className="mt-1.5 h-3 w-1/2 rounded bg-slate-100" />
                </li>
              ))
            ) : (results.data?.length ?? 0) === 0 ? (
              <li className="px-3 py-6 text-center text-sm text-slate-500">Aucun enseignant trouvé</li>
            ) : (
              results.data!.map((t) => (
                <li
                  key={t.id}
                  role="option"
                  aria-selected={t.id === value}
                  onClick={() => pick(t)}
                  className="flex cursor-pointer items-center gap-2 rounded-md px-3 py-2 hover:bg-slate-50"
                >
                  <span className="min-w-0 flex-1">
                    <span className="block truncate text-sm font-medium text-slate-900">{t.fullname}</span>
                    <span className="block truncate text-xs text-slate-500">{t.email}</span>
                  </span>
                  {t.id === value && <Check aria-hidden className="size-4 text-brand" />}
                </li>
              ))
            )}
          </ul>
        </div>
      )}
    </div>
  );
}
