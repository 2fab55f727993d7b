import { Plus } from 'lucide-react';
import { useState } from 'react';
import { Field } from '@/shared/form';
import { errorText } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Button, Input } from '@/shared/ui';
import { useCreateDonor, useCreateParty } from './directory.queries';
import type { PersonType } from './directory.types';
import { SegmentedFilter } from '@/shared/list';

/** The quick form of a donor: a person (last name required) or a company (company name required). */
export function QuickDonor({ schoolId, onCreated }: { schoolId: string; onCreated: (id: string) => void }) {
  const [personType, setPersonType] = useState<PersonType>('physical');
  const [lastname, setLastname] = useState('');
  const [firstname, setFirstname] = useState('');
  const [company, setCompany] = useState('');
  const [phone, setPhone] = useState('');
  const create = useCreateDonor(schoolId);
  const ready = personType === 'physical' ? lastname.trim() !== '' : company.trim() !== '';
  const submit = async () => {
    try {
      const answer = await create.mutateAsync({
        personType,
        lastname: personType === 'physical' ? lastname.trim() : null,
        firstname: personType === 'physical' && firstname.trim() ? firstname.trim() : null,
        companyName: personType === 'legal' ? company.trim() : null,
        phone: phone.trim() || null,
      });
      if (answer?.message) toast.success(answer.message);
      if (answer?.donor?.id) onCreated(answer.donor.id);
    } catch (failure) {
      toast.error(errorText(failure, 'Création impossible'));
    }
  };
  return (
    <div className="space-y-3 rounded-lg border border-slate-200 bg-slate-50 p-3">
      <SegmentedFilter
        label="Type de personne"
        value={personType}
        onChange={(v) => setPersonType(v as PersonType)}
        options={[
          { value: 'physical', label: 'Personne physique' },
          { value: 'legal', label: 'Personne morale' },
        ]}
      />
      {personType === 'physical' ? (
        <div className="grid gap-3 sm:grid-cols-2">
          <Field id="donor-lastname" label="Nom" required>
            <Input id="donor-lastname" value={lastname} onChange={(e) => setLastname(e.target.value)} />
          </Field>
          <Field id="donor-firstname" label="Prénom">
            <Input id="donor-firstname" value={firstname} onChange={(e) => setFirstname(e.target.value)} />
          </Field>
        </div>
      ) : (
        <Field id="donor-company" label="Raison sociale" required>
          <Input id="donor-company" value={company} onChange={(e) => setCompany(e.target.value)} />
        </Field>
      )}
      <Field id="donor-phone" label="Téléphone">
        <Input id="donor-phone" value={phone} onChange={(e) => setPhone(e.target.value)} />
      </Field>
      <Button type="button" size="sm" disabled={!ready} loading={create.isPending} onClick={() => void submit()}>
        Créer le donateur
      </Button>
    </div>
  );
}

/** The quick form of a client: a name and a phone. */
export function QuickClient({ schoolId, onCreated }: { schoolId: string; onCreated: (id: string) => void }) {
  const [name, setName] = useState('');
  const [phone, setPhone] = useState('');
  const create = useCreateParty('clients', schoolId);
  const submit = async () => {
    try {
      const answer = await create.mutateAsync({ name: name.trim(), phone: phone.trim() || null });
      if (answer?.message) toast.success(answer.message);
      if (answer?.client?.id) onCreated(answer.client.id);
    } catch (failure) {
      toast.error(errorText(failure, 'Création impossible'));
    }
  };
  return (
    <div className="space-y-3 rounded-lg border border-slate-200 bg-slate-50 p-3">
      <Field id="client-name" label="Nom du client" required>
        <Input id="client-name" value={name} onChange={(e) => setName(e.target.value)} />
      </Field>
      <Field id="client-phone" label="Téléphone">
        <Input id="client-phone" value={phone} onChange={(e) => setPhone(e.target.value)} />
      </Field>
      <Button type="button" size="sm" disabled={!name.trim()} loading={create.isPending} onClick={() => void submit()}>
        Créer le client
      </Button>
    </div>
  );
}

/** "Nouveau": shows the quick form under a section's select. */
export function NewToggle({ open, onToggle }: { open: boolean; onToggle: () => void }) {
  return (
    <Button type="button" variant="outline" size="sm" aria-expanded={open} onClick={onToggle}>
      <Plus aria-hidden className="size-4" />
      Nouveau
    </Button>
  );
}
