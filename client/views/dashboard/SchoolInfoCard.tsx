import { Building2 } from 'lucide-react';
import type { School } from '@/core/context';
import { Card, CardContent, CardHeader, CardTitle } from '@/shared/ui';

function Field({ label, value, wide }: { label: string; value?: string | null; wide?: boolean }) {
  return (
    <div className={wide ? 'sm:col-span-3' : undefined}>
      <dt className="text-xs font-medium tracking-wide text-slate-500 uppercase">{label}</dt>
      <dd className="mt-1 text-sm font-medium break-words text-slate-900">{value || '—'}</dd>
    </div>
  );
}

export function SchoolInfoCard({ school }: { school: School }) {
  return (
    <Card>
      <CardHeader className="flex-row items-center gap-2">
        <Building2 aria-hidden className="size-5 text-brand" />
        <CardTitle>Informations de l'école</CardTitle>
      </CardHeader>
      <CardContent>
        <dl className="grid gap-5 sm:grid-cols-3">
          <Field label="Nom" value={school.name} />
          <Field label="Email" value={school.email} />
          <Field label="Téléphone" value={school.phone1} />
          <Field label="Adresse" value={school.address} wide />
        </dl>
      </CardContent>
    </Card>
  );
}
