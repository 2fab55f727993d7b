import { useState } from 'react';
import { Link2 } from 'lucide-react';
import { Alert, Badge, Button, Dialog, DialogBody, DialogContent, DialogDescription, DialogHeader, DialogTitle, Input, Spinner } from '@/shared/ui';
import { errorText } from '@/shared/list';
import { formatDayMonthYear } from '@/shared/format';
import { toast } from '@/shared/toast';
import { useAttachStudent } from './parents.queries';
import type { ParentChild, ParentRecord } from './parents.service';
import { childrenCount, shownEmail, smartphoneLabel } from './parentRules';

export function ParentDetailsDialog({ parent, schoolId, onClose }: { parent: ParentRecord | null; schoolId: string; onClose: () => void }) {
  const [busy, setBusy] = useState(false);
  return (
    <Dialog open={parent !== null} onOpenChange={(open) => !open && onClose()} busy={busy}>
      <DialogContent size="md">
        {parent && <ParentDetails key={parent.id} parent={parent} schoolId={schoolId} setBusy={setBusy} />}
      </DialogContent>
    </Dialog>
  );
}

function ParentDetails({ parent, schoolId, setBusy }: { parent: ParentRecord; schoolId: string; setBusy: (b: boolean) => void }) {
  // The dialog's own copy of the children, replaced by the server's list after an attachment.
  const [children, setChildren] = useState<ParentChild[]>(parent.students);
  const [number, setNumber] = useState('');
  const [alert, setAlert] = useState('');
  const attach = useAttachStudent(schoolId, parent.id, {
    onMutate: () => setBusy(true),
    onSettled: () => setBusy(false),
    onSuccess: (answer) => {
      setNumber('');
      // A write queued offline answers {}: the children stay as they were.
      if (answer && Array.isArray(answer.students)) {
        setChildren(answer.students);
        if (answer.message) toast.success(answer.message);
      }
    },
    onError: (error) => setAlert(errorText(error, "Impossible de rattacher l'élève.")),
  });
  const submit = () => {
    if (!number.trim()) {
      setAlert('Saisissez un numéro matricule ou Educmaster.');
      return;
    }
    setAlert('');
    attach.mutate(number.trim());
  };
  const rows: [string, string][] = [
    ['Numéro NPI', parent.npi || '-'],
    ['Email', shownEmail(parent.email)],
    ['Téléphone', parent.phone || '-'],
    ['Smartphone', smartphoneLabel(parent.hasSmartphone)],
  ];
  if (parent.createdAt) rows.push(['Ajouté le', formatDayMonthYear(parent.createdAt)]);
  return (
    <>
      <DialogHeader>
        <DialogTitle>{`${parent.lastname} ${parent.firstname}`}</DialogTitle>
        <DialogDescription>Détails du parent d'élève.</DialogDescription>
        <div className="flex gap-2 pt-1">
          <Badge variant="outline">{parent.type || '-'}</Badge>
          <Badge variant="muted">{childrenCount(children.length)}</Badge>
        </div>
      </DialogHeader>
      <DialogBody className="space-y-5">
        <dl className="grid grid-cols-2 gap-3 text-sm">
          {rows.map(([label, value]) => (
            <div key={label}>
              <dt className="text-slate-500">{label}</dt>
              <dd className="font-medium text-slate-900">{value}</dd>
            </div>
          ))}
        </dl>
        <section className="space-y-2">
          <h3 className="text-sm font-semibold text-slate-900">Enfants ({children.length})</h3>
          {children.length === 0 ? (
            <p className="text-sm text-slate-500">Aucun enfant lié.</p>
          ) : (
            <ul className="grid gap-2 sm:grid-cols-2">
              {children.map((c) => (
                <li key={c.id} className="rounded-md border border-slate-200 px-3 py-2 text-sm">{`${c.lastname} ${c.firstname}`}</li>
              ))}
            </ul>
          )}
        </section>
        <section className="space-y-2 rounded-md border border-slate-200 p-3">
          <h3 className="text-sm font-semibold text-slate-900">Rattacher un autre enfant</h3>
          <div className="flex gap-2">
            <Input
              aria-label="N° matricule ou Educmaster"
              placeholder="N° matricule ou Educmaster"
              value={number}
              onChange={(e) => {
                setNumber(e.target.value);
                setAlert('');
              }}
              onKeyDown={(e) => {
                if (e.key === 'Enter') {
                  e.preventDefault();
                  submit();
                }
              }}
            />
            <Button onClick={submit} disabled={attach.isPending}>
              {attach.isPending ? <Spinner /> : <Link2 aria-hidden className="size-4" />}
              Rattacher
            </Button>
          </div>
          {alert && <Alert variant="error">{alert}</Alert>}
        </section>
      </DialogBody>
    </>
  );
}
