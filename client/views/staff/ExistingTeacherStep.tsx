import { useState } from 'react';
import { ArrowLeft, Loader2, Search } from 'lucide-react';
import { Alert, Button, DialogBody, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input } from '@/shared/ui';
import { Field } from '@/shared/form';
import { ContractSection } from './ContractSection';
import { searchUserByIdentifier } from './teachers.service';
import { contractFields, identifierKind, localPhone, type ContractChoice } from './staffRules';
import type { FoundUser } from './teacher.types';

interface Props {
  contract: ContractChoice;
  onContractChange: (c: ContractChoice) => void;
  onClearContract: () => void;
  busy: boolean;
  onBack: () => void;
  onSubmit: (body: Record<string, unknown>) => void;
}

/**
 * The registration body for a user found on the platform, completed from his teacher profile. The account
 * is named by the identifier searched with: the search shows the other one masked.
 */
export function existingUserBody(user: FoundUser, contract: ContractChoice, identifier: string): Record<string, unknown> {
  const profile = user.teacherProfile ?? {};
  const typed = identifier.trim();
  return {
    firstname: user.firstname,
    lastname: user.lastname,
    ...(identifierKind(typed) === 'npi' ? { npi: typed } : { email: typed.toLowerCase() }),
    phone: localPhone(user.phone),
    educationLevel: profile.educationLevel || 'bac',
    diploma: profile.diploma || '-',
    subjects: profile.subjects || '-',
    yearsOfExperience: profile.yearsOfExperience ?? 0,
    ...contractFields(contract),
  };
}

export function ExistingTeacherStep({ contract, onContractChange, onClearContract, busy, onBack, onSubmit }: Props) {
  const [text, setText] = useState('');
  const [searching, setSearching] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [found, setFound] = useState<FoundUser | null>(null);
  const searchable = identifierKind(text) !== null;

  const search = async () => {
    if (!searchable || searching) return;
    setSearching(true);
    setError(null);
    try {
      const answer = await searchUserByIdentifier(text.trim());
      if (answer.found && answer.user) setFound(answer.user);
      else setError('Aucun utilisateur trouvé avec cet identifiant.');
    } catch {
      setError('Erreur lors de la recherche. Veuillez réessayer.');
    } finally {
      setSearching(false);
    }
  };

  const clear = () => {
    setFound(null);
    setText('');
    setError(null);
    onClearContract();
  };

  return (
    <>
      <DialogHeader>
        <DialogTitle>Ajouter un enseignant existant</DialogTitle>
        <DialogDescription>{found ? 'Vérifiez les informations et configurez le contrat' : "Recherchez l'enseignant par son NPI ou son email"}</DialogDescription>
      </DialogHeader>
      <DialogBody className="space-y-4">
        {!found ? (
          <Field id="teacher-identifier" label="NPI ou Email de l'enseignant">
            <div className="flex gap-2">
              <Input
                id="teacher-identifier"
                placeholder="NPI (10 chiffres) ou adresse email"
                value={text}
                autoFocus
                onChange={(e) => {
                  setText(e.target.value);
                  setError(null);
                }}
                onKeyDown={(e) => {
                  if (e.key === 'Enter') {
                    e.preventDefault();
                    void search();
                  }
                }}
              />
              <Button type="button" disabled={!searchable || searching} onClick={search} aria-label="Rechercher">
                {searching ? <Loader2 aria-hidden className="size-4 animate-spin" /> : <Search aria-hidden className="size-4" />}
                Rechercher
              </Button>
            </div>
          </Field>
        ) : (
          <>
            <div className="rounded-xl border border-emerald-200 bg-emerald-50/60 p-4" data-testid="found-user">
              <p className="font-semibold text-slate-900">
                {found.firstname} {found.lastname}
              </p>
              {found.email && <p className="text-sm text-slate-600">{found.email}</p>}
              {found.phone && <p className="text-sm text-slate-600">{found.phone}</p>}
              {found.npi && <p className="text-sm text-slate-600">NPI : {found.npi}</p>}
              <button type="button" className="mt-2 cursor-pointer text-sm font-medium text-brand hover:underline" onClick={clear}>
                Rechercher un autre enseignant
              </button>
            </div>
            <ContractSection value={contract} onChange={onContractChange} />
          </>
        )}
        {error && <Alert variant="error">{error}</Alert>}
      </DialogBody>
      <DialogFooter>
        <Button type="button" variant="outline" disabled={busy} onClick={found ? clear : onBack}>
          <ArrowLeft aria-hidden className="size-4" />
          Retour
        </Button>
        {found && (
          <Button type="button" disabled={busy} onClick={() => onSubmit(existingUserBody(found, contract, text))}>
            {busy ? 'Enregistrement...' : "Ajouter à l'établissement"}
          </Button>
        )}
      </DialogFooter>
    </>
  );
}
