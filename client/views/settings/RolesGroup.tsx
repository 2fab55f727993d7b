import { Checkbox, Label } from '@/shared/ui';
import type { RoleOption } from './school-team.service';

/** One check box per assignable role. */
export function RolesGroup({ title, roles, value, onChange, idPrefix }: {
  title: string;
  roles: RoleOption[];
  value: string[];
  onChange: (roles: string[]) => void;
  idPrefix: string;
}) {
  return (
    <fieldset className="space-y-2">
      <legend className="text-sm font-medium text-slate-900">{title}</legend>
      <div className="grid gap-2 sm:grid-cols-2">
        {roles.map((r) => {
          const id = `${idPrefix}-${r.value}`;
          return (
            <div key={r.value} className="flex items-center gap-2">
              <Checkbox
                id={id}
                checked={value.includes(r.value)}
                onCheckedChange={(checked) => onChange(checked === true ? [...value, r.value] : value.filter((v) => v !== r.value))}
              />
              <Label htmlFor={id} className="font-normal">
                {r.label}
              </Label>
            </div>
          );
        })}
      </div>
    </fieldset>
  );
}
