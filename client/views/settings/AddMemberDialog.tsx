import { useState } from 'react';
import { Search, UserPlus, UserRoundCheck } from 'lucide-react';
import { Button, Dialog, DialogBody, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Input, Label, Spinner } from '@/shared/ui';
import { errorText } from '@/shared/list';
import { toast } from '@/shared/toast';
import { useAddSchoolMember } from './school-team.queries';
import { searchUserByIdentifier, type FoundUser, type RoleOption } from './school-team.service';
import { RolesGroup } from './RolesGroup';
import { canAdd, npiDigits, type NewAccountFields } from './teamRules';

const emptyAccount: NewAccountFields = { firstname: '', lastname: '', email: '', phone: '', npi: '' };

export function AddMemberDialog({ open, onOpenChange, schoolId, assignable }: { open: boolean; onOpenChange: (open: boolean) => void; schoolId: string; assignable: RoleOption[] }) {
  const [mode, setMode] = useState<'existing' | 'new' | null>(null);
  const [roles, setRoles] = useState<string[]>([]);
  const [identifier, setIdentifier] = useState('');
  const [searching, setSearching] = useState(false);
  const [found, setFound] = useState<FoundUser | null>(null);
  const [searchNote, setSearchNote] = useState('');
  const [account, setAccount] = useState<NewAccountFields>(emptyAccount);

  const clear = () => {
    setMode(null);
    setRoles([]);
    setIdentifier('');
    setFound(null);
    setSearchNote('');
    setAccount(emptyAccount);
  };
  const add = useAddSchoolMember(schoolId, {
    onSuccess: (answer, member) => {
      const errors = answer?.errors ?? [];
      if (errors.length > 0) {
        toast.error(errors[0]);
        return;
      }
      toast.success('newUser' in member ? 'Membre ajouté — ses identifiants lui ont été envoyés par email.' : "Membre ajouté à l'équipe.");
      clear();
      onOpenChange(false);
    },
    onError: (error) => toast.error(errorText(error, "L'ajout a échoué.")),
  });

  const search = async () => {
    const text = identifier.trim();
    if (!text || searching) return;
    setSearching(true);
    try {
      const answer = await searchUserByIdentifier(text);
      if (answer.found && answer.user) {
        setFound(answer.user);
        setSearchNote('');
      } else {
        setFound(null);
        setSearchNote('Aucun compte ne correspond. Créez-en un via « Nouveau compte ».');
      }
    } catch {
      setFound(null);
      setSearchNote('La recherche a échoué. Réessayez.');
    } finally {
      setSearching(false);
    }
  };

  const submit = () => {
    if (mode === 'existing' && found) add.mutate({ roles, userId: found.id });
    else if (mode === 'new') add.mutate({ roles, newUser: account });
  };
  const field = (key: keyof NewAccountFields, label: string, type = 'text') => (
    <div className="space-y-1.5">
      <Label htmlFor={`member-${key}`}>{label}</Label>
      <Input
        id={`member-${key}`}
        type={type}
        value={account[key]}
        onChange={(e) => setAccount((a) => ({ ...a, [key]: key === 'npi' ? npiDigits(e.target.value) : e.target.value }))}
      />
    </div>
  );

  return (
    <Dialog
      open={open}
      busy={add.isPending}
      onOpenChange={(next) => {
        if (!next) clear();
        onOpenChange(next);
      }}
    >
      <DialogContent size="lg">
        <DialogHeader>
          <DialogTitle>Ajouter un membre</DialogTitle>
          <DialogDescription>Rattachez un compte Norbela existant ou créez-en un nouveau.</DialogDescription>
        </DialogHeader>
        <DialogBody className="space-y-4">
          {mode === null && (
            <div className="grid gap-3 sm:grid-cols-2">
              <button type="button" className="rounded-lg border border-slate-200 p-4 text-left hover:border-brand" onClick={() => setMode('existing')}>
                <UserRoundCheck aria-hidden className="mb-2 size-6 text-brand" />
                <p className="font-semibold text-slate-900">Compte existant</p>
                <p className="text-sm text-slate-500">La personne a déjà un compte Norbela (email ou téléphone).</p>
              </button>
              <button type="button" className="rounded-lg border border-slate-200 p-4 text-left hover:border-brand" onClick={() => setMode('new')}>
                <UserPlus aria-hidden className="mb-2 size-6 text-brand" />
                <p className="font-semibold text-slate-900">Nouveau compte</p>
                <p className="text-sm text-slate-500">Créez le compte et envoyez-lui ses identifiants.</p>
              </button>
            </div>
          )}
          {mode === 'existing' && (
            <>
              <div className="space-y-1.5">
                <Label htmlFor="member-identifier">Email ou téléphone</Label>
                <div className="flex gap-2">
                  <Input
                    id="member-identifier"
                    placeholder="nom@exemple.com"
                    value={identifier}
                    onChange={(e) => setIdentifier(e.target.value)}
                    onKeyDown={(e) => {
                      if (e.key === 'Enter') {
                        e.preventDefault();
                        void search();
                      }
                    }}
                  />
                  <Button variant="outline" aria-label="Rechercher" disabled={!identifier.trim() || searching} onClick={() => void search()}>
                    {searching ? <Spinner /> : <Search aria-hidden className="size-4" />}
                  </Button>
                </div>
              </div>
              {found && (
                <div className="rounded-md border border-emerald-200 bg-emerald-50 p-3 text-sm">
                  <p className="font-medium text-slate-900">
                    {found.firstname} {found.lastname}
                  </p>
                  <p className="text-slate-600">{found.email}</p>
                </div>
              )}
              {searchNote && <p className="text-sm text-red-600">{searchNote}</p>}
            </>
          )}
          {mode === 'new' && (
            <div className="grid gap-3 sm:grid-cols-2">
              {field('firstname', 'Prénom')}
              {field('lastname', 'Nom')}
              {field('email', 'Email', 'email')}
              {field('phone', 'Téléphone')}
              {field('npi', 'NPI (10 chiffres)')}
            </div>
          )}
          {(mode === 'new' || (mode === 'existing' && found)) && (
            <>
              <RolesGroup title="Rôles attribués" roles={assignable} value={roles} onChange={setRoles} idPrefix="add-role" />
              {roles.length === 0 && <p className="text-sm text-amber-700">Sélectionnez au moins un rôle.</p>}
            </>
          )}
        </DialogBody>
        <DialogFooter>
          {mode !== null && (
            <Button
              variant="ghost"
              disabled={add.isPending}
              onClick={() => {
                setMode(null);
                setRoles([]);
              }}
            >
              Retour
            </Button>
          )}
          <Button
            variant="outline"
            disabled={add.isPending}
            onClick={() => {
              clear();
              onOpenChange(false);
            }}
          >
            Annuler
          </Button>
          {mode !== null && (
            <Button disabled={!canAdd(mode, roles, found?.id ?? null, account) || add.isPending} onClick={submit}>
              {add.isPending && <Spinner />}
              Ajouter
            </Button>
          )}
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
