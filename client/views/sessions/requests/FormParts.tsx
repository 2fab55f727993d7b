import type { ReactNode } from 'react';
import { Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/shared/ui';

/** A labelled field of the request forms; "Motif *" shows its star. */
export function RequestField({ id, label, children }: { id: string; label: string; children: ReactNode }) {
  const required = label.endsWith(' *');
  return (
    <div className="space-y-1">
      <Label htmlFor={id} required={required}>
        {required ? label.slice(0, -2) : label}
      </Label>
      {children}
    </div>
  );
}

/** A select of the request forms ("" = nothing chosen: Radix shows the placeholder again, also after a choice is emptied). */
export function RequestSelect(props: { id: string; value: string; onChange: (value: string) => void; placeholder: string; options: Array<{ value: string; label: string }> }) {
  return (
    <Select value={props.value} onValueChange={props.onChange}>
      <SelectTrigger id={props.id} className="w-full">
        <SelectValue placeholder={props.placeholder} />
      </SelectTrigger>
      <SelectContent>
        {props.options.map((o) => (
          <SelectItem key={o.value} value={o.value}>
            {o.label}
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}
