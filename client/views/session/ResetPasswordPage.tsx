import { useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { Eye, EyeOff } from 'lucide-react';
import { Button, FieldError, Label } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { AuthHeading, AuthLayout, BackToLogin } from './AuthLayout';
import { PasswordInput } from '@/shared/form';
import { homePathFor, resetPassword, resetSession, useDocumentTitle } from '@/core/session';
import { resetSchema, type ResetForm } from './validation';

export function ResetPasswordPage() {
  useDocumentTitle('Nouveau mot de passe');
  const { token } = useParams();
  const navigate = useNavigate();
  const [visible, setVisible] = useState(false);
  const {
    register,
    handleSubmit,
    formState: { errors, isSubmitting },
  } = useForm<ResetForm>({ resolver: zodResolver(resetSchema), defaultValues: { password: '', confirm: '' } });

  const onSubmit = async (values: ResetForm) => {
    if (!token) {
      toast.error('Lien de réinitialisation invalide');
      return;
    }
    let answer;
    try {
      answer = await resetPassword(token, values.password);
    } catch {
      toast.error('Lien invalide ou expiré. Refaites une demande.');
      return;
    }
    const session = await resetSession(answer);
    toast.success('Mot de passe modifié. Vous êtes connecté.');
    navigate(homePathFor(session.roles), { replace: true });
  };

  return (
    <AuthLayout heroTitle="Choisissez un nouveau mot de passe" heroLines={['Vous serez ensuite connecté', 'automatiquement à votre espace.']}>
      <AuthHeading title="Nouveau mot de passe" subtitle="Définissez votre nouveau mot de passe." />
      <form noValidate onSubmit={handleSubmit(onSubmit)} className="space-y-5">
        <div>
          <div className="flex items-center justify-between">
            <Label htmlFor="password">Nouveau mot de passe</Label>
            <button
              type="button"
              onClick={() => setVisible((v) => !v)}
              className="mb-1.5 inline-flex cursor-pointer items-center gap-1 rounded text-xs font-medium text-slate-500 hover:text-brand focus-visible:outline-none focus-visible:ring-4 focus-visible:ring-brand/20"
              aria-label={visible ? 'Masquer les mots de passe' : 'Afficher les mots de passe'}
            >
              {visible ? <EyeOff className="size-4" /> : <Eye className="size-4" />}
              {visible ? 'Masquer' : 'Afficher'}
            </button>
          </div>
          <PasswordInput id="password" autoFocus autoComplete="new-password" placeholder="••••••••" className="h-11" visible={visible} aria-invalid={!!errors.password} {...register('password')} />
          <FieldError message={errors.password?.message} />
        </div>
        <div>
          <Label htmlFor="confirm">Confirmer le mot de passe</Label>
          <PasswordInput id="confirm" autoComplete="new-password" placeholder="••••••••" className="h-11" visible={visible} aria-invalid={!!errors.confirm} {...register('confirm')} />
          <FieldError message={errors.confirm?.message} />
        </div>
        <Button type="submit" size="lg" className="w-full" loading={isSubmitting}>
          {isSubmitting ? 'Enregistrement...' : 'Réinitialiser et se connecter'}
        </Button>
        <div className="text-center">
          <BackToLogin />
        </div>
      </form>
    </AuthLayout>
  );
}
export default ResetPasswordPage;
