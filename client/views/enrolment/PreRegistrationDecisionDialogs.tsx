import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Button, Dialog, DialogBody, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Spinner, Textarea } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { errorText } from '@/shared/list';
import { classroomSectionsQuery, returningCheckQuery, useApprovePreRegistration, useRejectPreRegistration } from './pre-registrations.queries';
import type { ClassroomSection, PreRegistration, ReturningCheck } from './pre-registrations.service';

interface DialogProps {
  schoolId: string;
  request: PreRegistration | null;
  onClose: () => void;
}

/** The option text of a section: name, "(enrolled/capacity)" when a capacity is set, " - Complet" when full. */
export function sectionOption(s: ClassroomSection): string {
  return `${s.fullName}${s.capacity != null ? ` (${s.enrolledCount}/${s.capacity})` : ''}${s.isFull ? ' - Complet' : ''}`;
}

/** The section the approval sends: the only one (full or not), else the one chosen. */
export function approvalSection(sections: ClassroomSection[] | undefined, chosenId: string): ClassroomSection | undefined {
  if (!sections) return undefined;
  if (sections.length === 1) return sections[0];
  return sections.find((s) => s.id === chosenId && !s.isFull);
}

/** "12.50/20". */
export function averageText(average: number): string {
  return `${average.toFixed(2)}/20`;
}

function ReturningBox({ check }: { check: ReturningCheck }) {
  const r = check.lastResult;
  return (
    <div className="space-y-1 rounded-lg border border-blue-200 bg-blue-50 p-3 text-sm text-blue-900">
      <p className="font-semibold">Ancien eleve</p>
      {r ? (
        <>
          <p>
            Derniere classe : {r.classroom} ({r.year})
          </p>
          {r.passed !== null && (
            <p className="flex items-center gap-2">
              Resultat :{' '}
              <span className={r.passed ? 'rounded bg-emerald-100 px-2 text-emerald-800' : 'rounded bg-red-100 px-2 text-red-800'}>{r.passed ? 'Admis' : 'Non admis'}</span>
            </p>
          )}
          {r.average !== null && <p>Moyenne : {averageText(r.average)}</p>}
          {r.nextLevel && (
            <p>
              Niveau recommande : {r.nextLevel}
              {r.nextSeries ? ` ${r.nextSeries}` : ''}
            </p>
          )}
          {r.remarks && (
            <p>
              Observation : <em>{r.remarks}</em>
            </p>
          )}
          {r.passed === false && <p className="text-amber-700">Attention : cet eleve n'a pas ete admis l'annee precedente</p>}
        </>
      ) : (
        <p>Aucun resultat annuel enregistre pour cet eleve.</p>
      )}
    </div>
  );
}

export function ApprovePreRegistrationDialog(props: DialogProps & { yearId: string | undefined }) {
  if (!props.request) return null;
  return <ApproveDialog {...props} request={props.request} />;
}

function ApproveDialog({ schoolId, yearId, request: p, onClose }: DialogProps & { yearId: string | undefined; request: PreRegistration }) {
  const check = useQuery(returningCheckQuery(p.id));
  const sections = useQuery(classroomSectionsQuery(schoolId, p.requestedLevel, p.requestedSeries, yearId));
  const [chosen, setChosen] = useState('');
  const names = `${p.lastname} ${p.firstname}`;
  const returning = check.data?.isReturning === true;
  const approve = useApprovePreRegistration(schoolId, p, {
    onSuccess: () => {
      toast.success('Preinscription approuvee', {
        description: returning
          ? `L'ancien eleve ${names} a ete reinscrit avec succes.`
          : `La preinscription de ${names} a ete approuvee. Le parent sera notifie pour proceder au paiement.`,
      });
      onClose();
    },
    onError: (failure) => toast.error('Erreur', { description: errorText(failure, "Une erreur est survenue lors de l'approbation.") }),
  });
  const list = sections.data;
  const section = approvalSection(list, chosen);
  const loading = check.isLoading || sections.isLoading;
  const busy = approve.isPending;
  const submit = () => {
    if (!section) {
      toast.error('Erreur', { description: 'Veuillez selectionner une classe' });
      return;
    }
    approve.mutate({ classroomId: section.id, isReturning: returning, ...(check.data?.student?.id ? { studentId: check.data.student.id } : {}) });
  };
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()} busy={busy}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Approuver la preinscription</DialogTitle>
          <DialogDescription>
            Vous etes sur le point d'approuver la preinscription de <strong>{names}</strong> pour la classe de <strong>{p.requestedClassLabel}</strong>.
          </DialogDescription>
        </DialogHeader>
        <DialogBody className="space-y-4">
          {loading ? (
            <Spinner />
          ) : (
            <>
              {check.data &&
                (returning ? (
                  <ReturningBox check={check.data} />
                ) : (
                  <div className="space-y-1 rounded-lg border border-amber-200 bg-amber-50 p-3 text-sm text-amber-900">
                    <p className="font-semibold">Nouvel eleve</p>
                    <p>Cet eleve n'a jamais ete inscrit dans cette ecole. L'approbation enverra une notification au parent pour proceder au paiement.</p>
                  </div>
                ))}
              {list && list.length > 1 && (
                <div className="space-y-1.5">
                  <Label htmlFor="prereg-section">Selectionnez la section/groupe</Label>
                  <Select value={chosen || undefined} onValueChange={setChosen}>
                    <SelectTrigger id="prereg-section" aria-label="Selectionnez la section/groupe">
                      <SelectValue placeholder="Choisir une section..." />
                    </SelectTrigger>
                    <SelectContent>
                      {list.map((s) => (
                        <SelectItem key={s.id} value={s.id} disabled={s.isFull}>
                          {sectionOption(s)}
                        </SelectItem>
                      ))}
                    </SelectContent>
                  </Select>
                </div>
              )}
              {list && list.length === 1 && (
                <p className="text-sm text-slate-700">
                  L'eleve sera inscrit en <strong>{list[0].fullName}</strong>
                  {list[0].capacity != null ? ` (${list[0].enrolledCount}/${list[0].capacity} eleves)` : ''}
                </p>
              )}
              {list && list.length === 0 && <p className="text-sm text-red-600">Aucune classe disponible pour ce niveau.</p>}
              <div className="text-sm text-slate-700">
                <p className="font-medium">Cette action va :</p>
                <ul className="ml-5 list-disc">
                  {returning ? (
                    <>
                      <li>Reinscrire l'ancien eleve pour la nouvelle annee</li>
                      <li>Affecter l'eleve en {section?.fullName ?? p.requestedClassLabel}</li>
                    </>
                  ) : (
                    <>
                      <li>Approuver la preinscription</li>
                      <li>Notifier le parent pour proceder au paiement</li>
                    </>
                  )}
                  <li>Marquer la preinscription comme approuvee</li>
                </ul>
              </div>
            </>
          )}
        </DialogBody>
        <DialogFooter>
          <Button variant="outline" disabled={busy} onClick={onClose}>
            Annuler
          </Button>
          <Button className="bg-emerald-600 hover:bg-emerald-700" disabled={loading || !section || busy} onClick={submit}>
            {busy ? (
              <>
                <Spinner size="sm" /> Approbation...
              </>
            ) : (
              'Approuver'
            )}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

export function RejectPreRegistrationDialog(props: DialogProps) {
  if (!props.request) return null;
  return <RejectDialog {...props} request={props.request} />;
}

function RejectDialog({ schoolId, request: p, onClose }: DialogProps & { request: PreRegistration }) {
  const [reason, setReason] = useState('');
  const names = `${p.lastname} ${p.firstname}`;
  const reject = useRejectPreRegistration(schoolId, p, {
    onSuccess: () => {
      toast.success('Preinscription rejetee', { description: `La preinscription de ${names} a ete rejetee.` });
      onClose();
    },
    onError: (failure) => toast.error('Erreur', { description: errorText(failure, 'Une erreur est survenue lors du rejet.') }),
  });
  const busy = reject.isPending;
  const submit = () => {
    if (!reason.trim()) {
      toast.error('Erreur', { description: 'Le motif de rejet est obligatoire.' });
      return;
    }
    reject.mutate(reason);
  };
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()} busy={busy}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Rejeter la preinscription</DialogTitle>
          <DialogDescription>
            Vous etes sur le point de rejeter la preinscription de <strong>{names}</strong>. Veuillez indiquer le motif du rejet.
          </DialogDescription>
        </DialogHeader>
        <DialogBody className="space-y-1.5">
          <Label htmlFor="prereg-reason">Motif du rejet *</Label>
          <Textarea id="prereg-reason" rows={4} placeholder="Indiquez la raison du rejet de cette preinscription..." value={reason} onChange={(e) => setReason(e.target.value)} />
        </DialogBody>
        <DialogFooter>
          <Button variant="outline" disabled={busy} onClick={onClose}>
            Annuler
          </Button>
          <Button variant="destructive" disabled={busy || !reason.trim()} onClick={submit}>
            {busy ? 'Rejet...' : 'Rejeter'}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
