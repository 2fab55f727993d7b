import { useEffect, useState } from 'react';
import { UserPlus, UserSearch } from 'lucide-react';
import { schoolToday } from '@/shared/format';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '@/shared/ui';
import { toast, toastError } from '@/shared/toast';
import { useRegisterTeacher } from './teachers.queries';
import { ExistingTeacherStep } from './ExistingTeacherStep';
import { NewTeacherSteps } from './NewTeacherSteps';
import { emptyContract, unknownSubjectsText, type ContractChoice } from './staffRules';

type Mode = 'choice' | 'existing' | 'new';

interface Props {
  schoolId: string;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

/** Adds a teacher to the school: an existing platform user found by NPI or e-mail, or a new account. */
export function AddTeacherWizard({ schoolId, open, onOpenChange }: Props) {
  const [mode, setMode] = useState<Mode>('choice');
  const [contract, setContract] = useState<ContractChoice>(() => emptyContract(schoolToday()));
  // Remounting the steps clears every field they hold.
  const [generation, setGeneration] = useState(0);
  const register = useRegisterTeacher(schoolId);
  // A contract not yet started on starts on the school's today as of the opening.
  useEffect(() => {
    if (open) setContract((c) => (c.contractType ? c : emptyContract(schoolToday())));
  }, [open]);
  const busy = register.isPending;

  const reset = () => {
    setMode('choice');
    setContract(emptyContract(schoolToday()));
    setGeneration((g) => g + 1);
  };

  const submit = async (body: Record<string, unknown>) => {
    try {
      const answer = await register.mutateAsync(body);
      // A write queued offline answers {}: the queue already said so, and nothing is told from the answer.
      if (answer && 'isNewUser' in answer) {
        toast.success(answer.isNewUser ? 'Enseignant enregistré. Les identifiants ont été envoyés par email.' : "Enseignant ajouté à l'établissement.");
        const unknown = unknownSubjectsText(answer.unknownSubjects);
        if (unknown) toast.warning(unknown);
      }
      reset();
      onOpenChange(false);
    } catch (failure) {
      toastError(failure, "Impossible d'enregistrer l'enseignant.");
    }
  };

  const header = {
    choice: { title: 'Ajouter un enseignant', description: 'Choisissez le mode d\'ajout' },
    existing: null,
    new: null,
  }[mode];

  return (
    <Dialog open={open} onOpenChange={onOpenChange} busy={busy}>
      <DialogContent size="lg">
        {mode === 'choice' && header && (
          <>
            <DialogHeader>
              <DialogTitle>{header.title}</DialogTitle>
              <DialogDescription>{header.description}</DialogDescription>
            </DialogHeader>
            <div className="space-y-3 px-6 pb-6">
              <p className="text-sm font-medium text-slate-700">Comment souhaitez-vous ajouter l'enseignant ?</p>
              <ModeCard
                icon={UserSearch}
                title="Enseignant déjà inscrit sur Norbela"
                text="Rechercher par NPI ou email pour l'ajouter à l'établissement"
                onClick={() => setMode('existing')}
              />
              <ModeCard icon={UserPlus} title="Nouvel enseignant" text="Créer un nouveau compte et l'ajouter à l'établissement" onClick={() => setMode('new')} />
            </div>
          </>
        )}
        {mode === 'existing' && (
          <ExistingTeacherStep
            key={`existing-${generation}`}
            contract={contract}
            onContractChange={setContract}
            busy={busy}
            onBack={() => setMode('choice')}
            onClearContract={() => setContract(emptyContract(schoolToday()))}
            onSubmit={submit}
          />
        )}
        {mode === 'new' && (
          <NewTeacherSteps key={`new-${generation}`} contract={contract} onContractChange={setContract} busy={busy} onBack={() => setMode('choice')} onSubmit={submit} />
        )}
      </DialogContent>
    </Dialog>
  );
}

function ModeCard({ icon: Icon, title, text, onClick }: { icon: typeof UserPlus; title: string; text: string; onClick: () => void }) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="flex w-full cursor-pointer items-center gap-4 rounded-xl border border-slate-200 p-4 text-left transition-colors hover:border-brand hover:bg-brand-50"
    >
      <span className="flex size-11 shrink-0 items-center justify-center rounded-full bg-brand-50 text-brand">
        <Icon aria-hidden className="size-5" />
      </span>
      <span>
        <span className="block font-semibold text-slate-900">{title}</span>
        <span className="block text-sm text-slate-500">{text}</span>
      </span>
    </button>
  );
}
