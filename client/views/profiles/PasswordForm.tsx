import { useState, type FormEvent } from 'react';
import { isApiError } from '@/core/api';
import { PasswordInput } from '@/shared/form';
import { toast } from '@/shared/toast';
import { Button, FieldError, Label } from '@/shared/ui';
import { passwordFormState } from './profileRules';
import { useChangePassword } from './userProfile.queries';

export function PasswordForm({ onDone }: { onDone: () => void }) {
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [confirm, setConfirm] = useState('');
  const [showCurrent, setShowCurrent] = useState(false);
  const [showNext, setShowNext] = useState(false);
  const state = passwordFormState({ current, next, confirm });
  const change = useChangePassword({
    onSuccess: () => {
      toast.success('Mot de passe modifié avec succès');
      onDone();
    },
    onError: (error) => toast.error(isApiError(error) && error.message ? error.message : 'Erreur lors du changement de mot de passe'),
  });

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (state.canSubmit) change.mutate({ currentPassword: current, newPassword: next });
  };

  return (
    <form onSubmit={submit} className="mt-4 space-y-4 rounded-xl border border-slate-200 bg-slate-50/70 p-4" noValidate>
      <p className="text-sm text-slate-600">Saisissez votre mot de passe actuel puis choisissez un nouveau mot de passe d'au moins 8 caractères.</p>
      <div className="space-y-1.5">
        <Label htmlFor="password-current">Mot de passe actuel</Label>
        <PasswordInput
          id="password-current"
          placeholder="Mot de passe actuel"
          autoComplete="current-password"
          value={current}
          onChange={(e) => setCurrent(e.target.value)}
          visible={showCurrent}
          onToggle={() => setShowCurrent((v) => !v)}
        />
      </div>
      <div className="grid gap-4 sm:grid-cols-2">
        <div className="space-y-1.5">
          <Label htmlFor="password-new">Nouveau mot de passe</Label>
          <PasswordInput
            id="password-new"
            placeholder="Minimum 8 caractères"
            autoComplete="new-password"
            value={next}
            onChange={(e) => setNext(e.target.value)}
            visible={showNext}
            onToggle={() => setShowNext((v) => !v)}
          />
          <FieldError message={state.tooShort ? 'Au moins 8 caractères' : undefined} />
        </div>
        <div className="space-y-1.5">
          <Label htmlFor="password-confirm">Confirmer</Label>
          <PasswordInput
            id="password-confirm"
            placeholder="Confirmer le mot de passe"
            autoComplete="new-password"
            value={confirm}
            onChange={(e) => setConfirm(e.target.value)}
            visible={showNext}
          />
          <FieldError message={state.mismatch ? 'Les mots de passe ne correspondent pas' : undefined} />
        </div>
      </div>
      <div className="flex justify-end">
        <Button type="submit" disabled={!state.canSubmit || change.isPending}>
          {change.isPending ? 'Modification...' : 'Modifier le mot de passe'}
        </Button>
      </div>
    </form>
  );
}
