import { useState } from 'react';
import { ArrowLeft, ArrowRight } from 'lucide-react';
import { Button, DialogBody, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, cn } from '@/shared/ui';
import { DateInput, Field } from '@/shared/form';
import { ContractSection } from './ContractSection';
import {
  EDUCATION_LEVELS,
  LOCAL_PHONE,
  canGoToStep2,
  canSaveStep2,
  contractFields,
  type ContractChoice,
  type NewTeacherIdentity,
  type NewTeacherQualifications,
} from './staffRules';

interface Props {
  contract: ContractChoice;
  onContractChange: (c: ContractChoice) => void;
  busy: boolean;
  onBack: () => void;
  onSubmit: (body: Record<string, unknown>) => void;
}

const emptyIdentity: NewTeacherIdentity = { firstname: '', lastname: '', email: '', phone: '', npi: '', birthDate: '', gender: '', address: '' };
const emptyQualifications: NewTeacherQualifications = { educationLevel: '', diploma: '', subjects: '', yearsOfExperience: '' };

/** The registration body of a new account: fields as typed, the optional ones only when filled. */
export function newTeacherBody(identity: NewTeacherIdentity, q: NewTeacherQualifications, contract: ContractChoice): Record<string, unknown> {
  const body: Record<string, unknown> = {
    firstname: identity.firstname,
    lastname: identity.lastname,
    email: identity.email,
    phone: identity.phone,
    npi: identity.npi,
    educationLevel: q.educationLevel,
    diploma: q.diploma,
    subjects: q.subjects,
    yearsOfExperience: Number.parseInt(q.yearsOfExperience, 10),
  };
  if (identity.birthDate) body.birthDate = identity.birthDate;
  if (identity.gender) body.gender = identity.gender;
  if (identity.address) body.address = identity.address;
  return { ...body, ...contractFields(contract) };
}

export function NewTeacherSteps({ contract, onContractChange, busy, onBack, onSubmit }: Props) {
  const [step, setStep] = useState<1 | 2>(1);
  const [identity, setIdentity] = useState(emptyIdentity);
  const [q, setQ] = useState(emptyQualifications);
  const setI = (change: Partial<NewTeacherIdentity>) => setIdentity({ ...identity, ...change });
  const setQual = (change: Partial<NewTeacherQualifications>) => setQ({ ...q, ...change });
  const phoneBad = identity.phone !== '' && !LOCAL_PHONE.test(identity.phone);

  return (
    <>
      <DialogHeader>
        <DialogTitle>Nouvel enseignant — Étape {step}/2</DialogTitle>
        <DialogDescription>{step === 1 ? "Informations personnelles de l'enseignant" : 'Qualifications et contrat'}</DialogDescription>
      </DialogHeader>
      <DialogBody className="space-y-4">
        {step === 1 ? (
          <>
            <div className="grid gap-4 sm:grid-cols-2">
              <Field id="new-firstname" label="Prénom" required>
                <Input id="new-firstname" value={identity.firstname} onChange={(e) => setI({ firstname: e.target.value })} />
              </Field>
              <Field id="new-lastname" label="Nom" required>
                <Input id="new-lastname" value={identity.lastname} onChange={(e) => setI({ lastname: e.target.value })} />
              </Field>
              <Field id="new-email" label="Email" required>
                <Input id="new-email" type="email" value={identity.email} onChange={(e) => setI({ email: e.target.value })} />
              </Field>
              <Field
                id="new-phone"
                label="Téléphone" required
                help="Format : 01 suivi de 8 chiffres"
                error={phoneBad ? 'Le numéro doit commencer par 01 suivi de 8 chiffres' : undefined}
              >
                <Input
                  id="new-phone"
                  placeholder="01XXXXXXXX"
                  inputMode="numeric"
                  aria-invalid={phoneBad || undefined}
                  className={cn(phoneBad && 'border-red-500 focus-visible:ring-red-200')}
                  value={identity.phone}
                  onChange={(e) => setI({ phone: e.target.value })}
                />
              </Field>
              <Field id="new-npi" label="NPI" required>
                <Input id="new-npi" placeholder="10 chiffres" maxLength={10} inputMode="numeric" value={identity.npi} onChange={(e) => setI({ npi: e.target.value })} />
              </Field>
              <Field id="new-birthdate" label="Date de naissance">
                <DateInput id="new-birthdate" value={identity.birthDate} onValueChange={(typed) => setI({ birthDate: typed })} />
              </Field>
              <Field id="new-gender" label="Genre">
                <Select value={identity.gender || undefined} onValueChange={(gender) => setI({ gender })}>
                  <SelectTrigger id="new-gender" aria-label="Genre">
                    <SelectValue placeholder="Sélectionner" />
                  </SelectTrigger>
                  <SelectContent>
                    <SelectItem value="male">Masculin</SelectItem>
                    <SelectItem value="female">Féminin</SelectItem>
                  </SelectContent>
                </Select>
              </Field>
              <Field id="new-address" label="Adresse">
                <Input id="new-address" placeholder="Adresse de résidence" value={identity.address} onChange={(e) => setI({ address: e.target.value })} />
              </Field>
            </div>
          </>
        ) : (
          <>
            <div className="grid gap-4 sm:grid-cols-2">
              <Field id="new-level" label="Niveau d'études" required>
                <Select value={q.educationLevel || undefined} onValueChange={(educationLevel) => setQual({ educationLevel })}>
                  <SelectTrigger id="new-level" aria-label="Niveau d'études">
                    <SelectValue placeholder="Sélectionner un niveau" />
                  </SelectTrigger>
                  <SelectContent>
                    {EDUCATION_LEVELS.map((l) => (
                      <SelectItem key={l.value} value={l.value}>
                        {l.label}
                      </SelectItem>
                    ))}
                  </SelectContent>
                </Select>
              </Field>
              <Field id="new-diploma" label="Diplôme" required>
                <Input id="new-diploma" placeholder="Ex: Licence en Mathématiques" value={q.diploma} onChange={(e) => setQual({ diploma: e.target.value })} />
              </Field>
              <Field id="new-subjects" label="Matières enseignées" required>
                <Input id="new-subjects" placeholder="Ex: Mathématiques, Physique-Chimie" value={q.subjects} onChange={(e) => setQual({ subjects: e.target.value })} />
              </Field>
              <Field id="new-years" label="Années d'expérience" required>
                <Input id="new-years" type="number" min={0} max={50} placeholder="0" value={q.yearsOfExperience} onChange={(e) => setQual({ yearsOfExperience: e.target.value })} />
              </Field>
            </div>
            <ContractSection value={contract} onChange={onContractChange} />
          </>
        )}
      </DialogBody>
      <DialogFooter>
        <Button type="button" variant="outline" disabled={busy} onClick={step === 1 ? onBack : () => setStep(1)}>
          <ArrowLeft aria-hidden className="size-4" />
          Retour
        </Button>
        {step === 1 ? (
          <Button type="button" disabled={!canGoToStep2(identity)} onClick={() => setStep(2)}>
            Suivant
            <ArrowRight aria-hidden className="size-4" />
          </Button>
        ) : (
          <Button type="button" disabled={busy || !canSaveStep2(q)} onClick={() => onSubmit(newTeacherBody(identity, q, contract))}>
            {busy ? 'Enregistrement...' : 'Enregistrer'}
          </Button>
        )}
      </DialogFooter>
    </>
  );
}
