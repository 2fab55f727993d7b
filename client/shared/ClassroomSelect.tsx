import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/shared/ui';

/** What the picker needs of a class; each screen keeps its own query for the list. */
export interface ClassroomChoice {
  id: string;
  fullName: string;
}

export interface ClassroomSelectProps {
  /** The school's classes, as the screen's query answers them (nothing listed while loading). */
  classrooms: readonly ClassroomChoice[] | undefined;
  value: string;
  onValueChange: (classroomId: string) => void;
  /** Text shown while no class is chosen. */
  placeholder: string;
  /** The trigger's id, for the label of the field around it. */
  id?: string;
  /** Accessible name when no visible label names the trigger. */
  ariaLabel?: string;
  disabled?: boolean;
  invalid?: boolean;
}

/** The school's classes by full name, in a drop-down list. */
export function ClassroomSelect({ classrooms, value, onValueChange, placeholder, id, ariaLabel, disabled, invalid }: ClassroomSelectProps) {
  return (
    <Select value={value || undefined} onValueChange={onValueChange} disabled={disabled}>
      <SelectTrigger id={id} aria-label={ariaLabel} aria-invalid={invalid === undefined ? undefined : invalid}>
        <SelectValue placeholder={placeholder} />
      </SelectTrigger>
      <SelectContent>
        {(classrooms ?? []).map((c) => (
          <SelectItem key={c.id} value={c.id}>
            {c.fullName}
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}
