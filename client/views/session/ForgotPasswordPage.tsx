import { useState } from 'react';
import { Link } from 'react-router';
import { useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { Mail, MailCheck } from 'lucide-react';
import { Button, FieldError, Input, Label } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { AuthHeading, AuthLayout, BackToLogin } from './AuthLayout';
import { requestPasswordReset, useDocumentTitle } from '@/core/session';
import { forgotSchema, type ForgotForm } from './validation';

export function ForgotPasswordPage() {
  useDocumentTitle('Mot de passe oublié');
  const [sent, setSent] = useState(false);
  const {
    register,
    handleSubmit,
    formState: { errors, isSubmitting },
  } = useForm<ForgotForm>({ resolver: zodResolver(forgotSchema), defaultValues: { identifier: '' } });

  const onSubmit = async (values: ForgotForm) => {
    try {
      await requestPasswordReset(values.identifier.trim());
      setSent(true);
    } catch {
      toast.error('Une erreur est survenue. Réessayez.');
    }
  };

  return (
    <AuthLayout heroTitle="Récupérez votre accès" heroLines={['Un lien de réinitialisation vous sera', 'envoyé pour retrouver votre compte.']}>
      {sent ? (
        <div className="text-center">
          <div className="mx-auto mb-6 flex size-16 items-center justify-center rounded-full bg-emerald-50 text-emerald-600 ring-8 ring-emerald-50/50">
            <MailCheck className="size-8" />
          </div>
          <h2 className="text-3xl font-bold tracking-tight text-slate-900">Vérifiez vos emails</h2>
          <p className="mt-3 mb-8 leading-relaxed text-slate-500">
            Si un compte correspond à cet identifiant, un email contenant un lien de réinitialisation vient d'être envoyé. Le lien expire dans 30 minutes.
          </p>
          <Button asChild size="lg" className="w-full">
            <Link to="/">Retour à la connexion</Link>
          </Button>
        </div>
      ) : (
        <>
          <AuthHeading title="Mot de passe oublié" subtitle="Entrez votre e-mail ou votre NPI pour recevoir un lien de réinitialisation." />
          <form noValidate onSubmit={handleSubmit(onSubmit)} className="space-y-5">
            <div>
              <Label htmlFor="identifier">E-mail ou NPI</Label>
              <div className="relative">
                <Mail aria-hidden className="pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-slate-400" />
                <Input
                  id="identifier"
                  autoFocus
                  autoComplete="username"
                  placeholder="exemple@ecole.bj ou NPI"
                  className="h-11 pl-10"
                  aria-invalid={!!errors.identifier}
                  {...register('identifier')}
                />
              </div>
              <FieldError message={errors.identifier?.message} />
            </div>
            <Button type="submit" size="lg" className="w-full" loading={isSubmitting}>
              {isSubmitting ? 'Envoi en cours...' : 'Envoyer le lien'}
            </Button>
            <div className="text-center">
              <BackToLogin />
            </div>
          </form>
        </>
      )}
    </AuthLayout>
  );
}
export default ForgotPasswordPage;
