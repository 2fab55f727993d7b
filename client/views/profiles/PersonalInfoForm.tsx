import { useQuery } from '@tanstack/react-query';
import { useEffect, useState, type FormEvent } from 'react';
import { isApiError } from '@/core/api';
import { toast } from '@/shared/toast';
import { Button, Card, CardContent, CardHeader, CardTitle, Input, Label, Skeletons } from '@/shared/ui';
import { canSaveProfile, trimProfile } from './profileRules';
import { userProfileQuery, useUpdateUserProfile } from './userProfile.queries';
import type { ProfileChanges, UserProfile } from './userProfile.service';

function valuesOf(profile: UserProfile | undefined): ProfileChanges {
  return {
    firstname: profile?.firstname ?? '',
    lastname: profile?.lastname ?? '',
    email: profile?.email ?? '',
    phone: profile?.phone ?? '',
  };
}

const fields: { name: keyof ProfileChanges; label: string; placeholder: string; type?: string }[] = [
  { name: 'firstname', label: 'Prénom', placeholder: 'Prénom' },
  { name: 'lastname', label: 'Nom', placeholder: 'Nom' },
  { name: 'email', label: 'Email', placeholder: 'exemple@ecole.bj', type: 'email' },
  { name: 'phone', label: 'Téléphone', placeholder: 'Téléphone', type: 'tel' },
];

export function PersonalInfoForm() {
  const { data: profile, isLoading } = useQuery(userProfileQuery());
  const [values, setValues] = useState<ProfileChanges>(() => valuesOf(profile));
  useEffect(() => setValues(valuesOf(profile)), [profile]);
  const save = useUpdateUserProfile({
    onSuccess: () => toast.success('Profil mis à jour'),
    onError: (error) => toast.error(isApiError(error) && error.message ? error.message : 'Erreur lors de la mise à jour du profil'),
  });

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (canSaveProfile(values, profile)) save.mutate(trimProfile(values));
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>Informations personnelles</CardTitle>
      </CardHeader>
      <CardContent>
        {isLoading ? (
          <div className="grid gap-4 sm:grid-cols-2" aria-busy>
            <Skeletons count={4} className="h-16 rounded-lg bg-slate-100" />
          </div>
        ) : (
          <form onSubmit={submit} className="space-y-5" noValidate>
            <div className="grid gap-4 sm:grid-cols-2">
              {fields.map((f) => (
                <div key={f.name} className="space-y-1.5">
                  <Label htmlFor={`profile-${f.name}`}>{f.label}</Label>
                  <Input
                    id={`profile-${f.name}`}
                    type={f.type ?? 'text'}
                    placeholder={f.placeholder}
                    value={values[f.name]}
                    onChange={(e) => setValues((v) => ({ ...v, [f.name]: e.target.value }))}
                  />
                </div>
              ))}
              <div className="space-y-1.5 sm:col-span-2">
                <Label htmlFor="profile-npi">NPI (non modifiable)</Label>
                <Input id="profile-npi" value={profile?.npi ?? ''} disabled readOnly />
              </div>
            </div>
            <div className="flex justify-end">
              <Button type="submit" disabled={!canSaveProfile(values, profile) || save.isPending}>
                {save.isPending ? 'Enregistrement...' : 'Enregistrer les modifications'}
              </Button>
            </div>
          </form>
        )}
      </CardContent>
    </Card>
  );
}
