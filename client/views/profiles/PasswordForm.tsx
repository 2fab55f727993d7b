import { useState, type FormEvent } from 'react';
import { z } from 'zod';
import { isApiError } from '@/core/api';
import { Field, PasswordInput, useZodForm } from '@/shared/form';
import { toast } from '@/shared/toast';
import { Button } from '@/shared/ui';
import { passwordFormState } from './profileRules';
import { useChangePassword } from './userProfile.queries';

// The rules are checked as the user types (passwordFormState), so the schema only names the fields.
const passwordSchema = z.object({ current: z.string(), next: z.string(), confirm: z.string() });

export function PasswordForm({ onDone }: { onDone: () => void }) {
  const form = useZodForm(passwordSchema, { current: '', next: '', confirm: '' });
  const [current, next, confirm] = form.watch(['current', 'next', 'confirm']);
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
      <Field id="password-current" label="Mot de passe actuel">
        <PasswordInput
          id="password-current"
          placeholder="Mot de passe actuel"
          autoComplete="current-password"
          {...form.register('current')}
          visible={showCurrent}
          onToggle={() => setShowCurrent((v) => !v)}
        />
      </Field>
      <div className="grid gap-4 sm:grid-cols-2">
        <Field id="password-new" label="Nouveau mot de passe" error={state.tooShort ? 'Au moins 8 caractères' : undefined}>
          <PasswordInput
            id="password-new"
            placeholder="Minimum 8 caractères"
            autoComplete="new-password"
            {...form.register('next')}
            visible={showNext}
            onToggle={() => setShowNext((v) => !v)}
          />
        </Field>
        <Field id="password-confirm" label="Confirmer" error={state.mismatch ? 'Les mots de passe ne correspondent pas' : undefined}>
          <PasswordInput id="password-confirm" placeholder="Confirmer le mot de passe" autoComplete="new-password" {...form.register('confirm')} visible={showNext} />
        </Field>
      </div>
      <div className="flex justify-end">
        <Button type="submit" disabled={!state.canSubmit || change.isPending}>
          {change.isPending ? 'Modification...' : 'Modifier le mot de passe'}
        </Button>
      </div>
    </form>
  );
}
