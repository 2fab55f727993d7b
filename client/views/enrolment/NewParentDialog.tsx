import { useState } from 'react';
import { Search } from 'lucide-react';
import {
  Alert,
  Button,
  Dialog,
  DialogBody,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Input,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
  Spinner,
} from '@/shared/ui';
import { Field } from '@/shared/form';
import { errorText } from '@/shared/list';
import { toast } from '@/shared/toast';
import { useCreateParent } from './parents.queries';
import { searchStudentByNumber, type FoundStudent } from './parents.service';
import { foundNumber, linkedParentsText } from './parentRules';

interface ParentForm {
  npi: string;
  lastname: string;
  firstname: string;
  phone: string;
  email: string;
  smartphone: '' | 'yes' | 'no';
}
const emptyForm: ParentForm = { npi: '', lastname: '', firstname: '', phone: '', email: '', smartphone: '' };

/** Field errors of the parent's fields (lengths counted as typed). */
export function parentFormErrors(f: ParentForm): Partial<Record<keyof ParentForm, string>> {
  const e: Partial<Record<keyof ParentForm, string>> = {};
  if (!/^\d{10}$/.test(f.npi)) e.npi = 'Le NPI doit contenir exactement 10 chiffres';
  if (f.lastname.length < 2) e.lastname = 'Le nom du parent est requis';
  if (f.firstname.length < 2) e.firstname = 'Le prénom du parent est requis';
  if (f.phone.length < 6) e.phone = 'Le téléphone du parent est requis';
  if (f.email.trim() && !/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(f.email.trim())) e.email = 'Email invalide';
  if (!f.smartphone) e.smartphone = 'Veuillez indiquer si le parent possède un smartphone';
  return e;
}

export function NewParentDialog({ open, onOpenChange, schoolId, onCreated }: { open: boolean; onOpenChange: (open: boolean) => void; schoolId: string; onCreated: () => void }) {
  const [number, setNumber] = useState('');
  const [numberError, setNumberError] = useState('');
  const [searching, setSearching] = useState(false);
  const [found, setFound] = useState<{ student: FoundStudent; number: string } | null>(null);
  const [searchAlert, setSearchAlert] = useState('');
  const [form, setForm] = useState<ParentForm>(emptyForm);
  const [errors, setErrors] = useState<Partial<Record<keyof ParentForm, string>>>({});
  const [failure, setFailure] = useState('');

  const clear = () => {
    setNumber('');
    setNumberError('');
    setFound(null);
    setSearchAlert('');
    setForm(emptyForm);
    setErrors({});
    setFailure('');
  };
  const create = useCreateParent(schoolId, {
    onSuccess: (answer) => {
      toast.success('Parent enregistré', { description: answer?.message });
      clear();
      onOpenChange(false);
      onCreated();
    },
    onError: (error) => setFailure(errorText(error, 'Erreur lors de la création du parent')),
  });

  const search = async () => {
    const trimmed = number.trim();
    if (!trimmed) {
      setNumberError("Le numéro matricule ou Educmaster est requis");
      return;
    }
    setNumberError('');
    setSearching(true);
    try {
      const answer = await searchStudentByNumber(schoolId, trimmed);
      if (answer.found && answer.student) {
        setFound({ student: answer.student, number: trimmed });
        setSearchAlert('');
      } else {
        setFound(null);
        setSearchAlert('Aucun élève trouvé avec ce numéro dans cette école.');
      }
    } catch (error) {
      setFound(null);
      setSearchAlert(errorText(error, 'Erreur lors de la recherche.'));
    } finally {
      setSearching(false);
    }
  };

  const submit = () => {
    if (!found) {
      setSearchAlert('Veuillez d\'abord rechercher et sélectionner un élève.');
      return;
    }
    const e = parentFormErrors(form);
    setErrors(e);
    if (Object.keys(e).length > 0) return;
    setFailure('');
    create.mutate({
      // The number of the student that was found (editing the field clears the found student).
      studentNumber: found.number,
      npiNumber: form.npi.trim(),
      parentFirstname: form.firstname.trim(),
      parentLastname: form.lastname.trim(),
      parentPhone: form.phone.trim(),
      ...(form.email.trim() ? { parentEmail: form.email.trim() } : {}),
      parentHasSmartphone: form.smartphone === 'yes',
    });
  };

  const set = (key: keyof ParentForm) => (e: React.ChangeEvent<HTMLInputElement>) => setForm((f) => ({ ...f, [key]: e.target.value }));
  const disabled = !found;
  return (
    <Dialog
      open={open}
      busy={create.isPending}
      onOpenChange={(next) => {
        if (!next) clear();
        onOpenChange(next);
      }}
    >
      <DialogContent size="lg">
        <DialogHeader>
          <DialogTitle>Nouveau parent</DialogTitle>
          <DialogDescription>Recherchez un élève par son numéro matricule ou Educmaster, puis renseignez les informations du parent.</DialogDescription>
        </DialogHeader>
        <DialogBody className="space-y-4">
          {failure && <Alert variant="error">{failure}</Alert>}
          <Field id="parent-student-number" label="Numéro matricule ou Educmaster de l'élève *" error={numberError}>
            <div className="flex gap-2">
              <Input
                id="parent-student-number"
                placeholder="Ex : MAT-000123"
                value={number}
                onChange={(e) => {
                  setNumber(e.target.value);
                  setFound(null);
                }}
                onKeyDown={(e) => {
                  if (e.key === 'Enter') {
                    e.preventDefault();
                    void search();
                  }
                }}
              />
              <Button variant="outline" onClick={() => void search()} disabled={searching}>
                {searching ? <Spinner /> : <Search aria-hidden className="size-4" />}
                Rechercher
              </Button>
            </div>
          </Field>
          {found && (
            <Alert variant="success">
              <p>
                {found.student.lastname} {found.student.firstname} — {foundNumber(found.student)}
              </p>
              {found.student.parents.length > 0 && (
                <p>
                  Déjà lié à {linkedParentsText(found.student.parents)}. Le nouveau parent s'ajoutera à l'élève.
                </p>
              )}
            </Alert>
          )}
          {searchAlert && <Alert variant="error">{searchAlert}</Alert>}
          <div className="grid gap-4 sm:grid-cols-2">
            <Field id="parent-npi" label="Numéro NPI *" error={errors.npi}>
              <Input id="parent-npi" placeholder="10 chiffres" maxLength={10} value={form.npi} onChange={set('npi')} disabled={disabled} />
            </Field>
            <Field id="parent-lastname" label="Nom du parent *" error={errors.lastname}>
              <Input id="parent-lastname" value={form.lastname} onChange={set('lastname')} disabled={disabled} />
            </Field>
            <Field id="parent-firstname" label="Prénom du parent *" error={errors.firstname}>
              <Input id="parent-firstname" value={form.firstname} onChange={set('firstname')} disabled={disabled} />
            </Field>
            <Field id="parent-phone" label="Téléphone du parent *" error={errors.phone}>
              <Input id="parent-phone" value={form.phone} onChange={set('phone')} disabled={disabled} />
            </Field>
            <Field id="parent-email" label="Email" error={errors.email}>
              <Input id="parent-email" type="email" value={form.email} onChange={set('email')} disabled={disabled} />
            </Field>
            <Field
              id="parent-smartphone"
              label="Le parent possède-t-il un smartphone ? *"
              error={errors.smartphone}
              help="Utile pour savoir si le parent peut utiliser l'application mobile."
            >
              <Select value={form.smartphone || undefined} onValueChange={(v) => setForm((f) => ({ ...f, smartphone: v as 'yes' | 'no' }))} disabled={disabled}>
                <SelectTrigger id="parent-smartphone">
                  <SelectValue placeholder="Sélectionnez" />
                </SelectTrigger>
                <SelectContent>
                  <SelectItem value="yes">Oui</SelectItem>
                  <SelectItem value="no">Non</SelectItem>
                </SelectContent>
              </Select>
            </Field>
          </div>
        </DialogBody>
        <DialogFooter>
          <Button
            variant="outline"
            disabled={create.isPending}
            onClick={() => {
              clear();
              onOpenChange(false);
            }}
          >
            Annuler
          </Button>
          <Button onClick={submit} disabled={!found || create.isPending}>
            {create.isPending && <Spinner />}
            Enregistrer le parent
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
