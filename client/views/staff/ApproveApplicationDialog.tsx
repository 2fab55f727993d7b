import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { schoolToday } from '@/shared/format';
import { Button, Checkbox, Dialog, DialogBody, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, LoadingBlock } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { errorText } from '@/shared/list';
import { coursesQuery } from './teachers.queries';
import { useApproveApplication } from './teacher-applications.queries';
import { ContractSection } from './ContractSection';
import { contractFields, emptyContract, type ContractChoice } from './staffRules';
import type { TeacherApplication } from './teacher.types';

/** The approval body: the contract fields that are set, and the courses when some are checked. */
export function approvalBody(contract: ContractChoice, courseIds: string[]): Record<string, unknown> {
  return { ...contractFields(contract), ...(courseIds.length > 0 ? { courseIds } : {}) };
}

interface Props {
  schoolId: string;
  application: TeacherApplication | null;
  onClose: () => void;
  onDone: () => void;
}

export function ApproveApplicationDialog({ schoolId, application, onClose, onDone }: Props) {
  const courses = useQuery(coursesQuery(!!application));
  const [checked, setChecked] = useState<string[]>([]);
  const [contract, setContract] = useState<ContractChoice>(() => emptyContract(schoolToday()));
  useEffect(() => {
    setChecked([]);
    setContract(emptyContract(schoolToday()));
  }, [application]);
  const approve = useApproveApplication(schoolId, {
    onSuccess: (answer) => {
      if (answer && 'isNewUser' in answer) {
        toast.success('Candidature approuvée', {
          description: answer.isNewUser ? 'Un compte a été créé et les identifiants ont été envoyés par email.' : "L'enseignant a été ajouté à l'établissement.",
        });
      }
      onClose();
      onDone();
    },
    onError: (failure) => toast.error('Erreur', { description: errorText(failure, "Impossible d'approuver la candidature.") }),
  });
  if (!application) return null;
  const busy = approve.isPending;
  const toggle = (id: string, on: boolean) => setChecked(on ? [...checked, id] : checked.filter((c) => c !== id));

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()} busy={busy}>
      <DialogContent size="lg">
        <DialogHeader>
          <DialogTitle>Approuver la candidature</DialogTitle>
          <DialogDescription>Vous êtes sur le point d'approuver la candidature de {application.fullname}.</DialogDescription>
        </DialogHeader>
        <DialogBody className="space-y-4">
          <div className="rounded-lg border border-blue-100 bg-blue-50/70 p-3 text-sm text-slate-700">
            <p className="font-medium">Cette action va :</p>
            <ul className="mt-1 list-disc space-y-0.5 pl-5">
              <li>Créer un compte utilisateur (si nécessaire)</li>
              <li>Ajouter l'enseignant à votre établissement</li>
              <li>Envoyer les identifiants de connexion par email</li>
            </ul>
          </div>
          <section className="space-y-2">
            <h4 className="text-sm font-semibold text-slate-800">Matières enseignées</h4>
            {courses.isLoading ? (
              <LoadingBlock />
            ) : (
              <div className="grid max-h-48 gap-2 overflow-y-auto sm:grid-cols-2">
                {(courses.data ?? []).map((c) => (
                  <label key={c.id} className="flex cursor-pointer items-center gap-2 rounded-md border border-slate-200 px-3 py-2 text-sm hover:bg-slate-50">
                    <Checkbox checked={checked.includes(c.id)} onCheckedChange={(v) => toggle(c.id, v === true)} />
                    {c.name}
                  </label>
                ))}
              </div>
            )}
          </section>
          <ContractSection value={contract} onChange={setContract} heading="Type de contrat" note="Un contrat en brouillon sera créé automatiquement." />
        </DialogBody>
        <DialogFooter>
          <Button variant="outline" disabled={busy} onClick={onClose}>
            Annuler
          </Button>
          <Button disabled={busy} onClick={() => approve.mutate({ id: application.id, body: approvalBody(contract, checked) })}>
            {busy ? 'Approbation...' : 'Approuver'}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
