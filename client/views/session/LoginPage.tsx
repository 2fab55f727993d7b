import { useEffect, useState } from 'react';
import { Link, Navigate, useNavigate } from 'react-router';
import { Controller, useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { Mail, Lock } from 'lucide-react';
import { Button, Checkbox, FieldError, Input, Label, Spinner } from '@/shared/ui';
import { toast } from '@/shared/toast';
import { AuthHeading, AuthLayout } from './AuthLayout';
import { PasswordInput } from '@/shared/form';
import { homePathFor, login, useDocumentTitle, useSessionState } from '@/core/session';
import { loginSchema, type LoginForm } from './validation';

export function LoginPage() {
  useDocumentTitle('Connexion');
  const { status, session } = useSessionState();
  const navigate = useNavigate();
  const [showPassword, setShowPassword] = useState(false);
  const [justSignedIn, setJustSignedIn] = useState(false);
  const {
    register,
    control,
    handleSubmit,
    setFocus,
    formState: { errors, isSubmitting },
  } = useForm<LoginForm>({
    resolver: zodResolver(loginSchema),
    defaultValues: { identifier: '', password: '', rememberMe: true },
  });

  useEffect(() => {
    if (status === 'Guest') setFocus('identifier');
  }, [status, setFocus]);

  if (status === 'Unknown') {
    return (
      <div className="flex min-h-screen items-center justify-center bg-slate-50">
        <Spinner size="lg" label="Chargement..." showLabel />
      </div>
    );
  }
  if (status === 'Authenticated' && session && !justSignedIn) return <Navigate to={homePathFor(session.roles)} replace />;

  const onSubmit = async (values: LoginForm) => {
    try {
      setJustSignedIn(true);
      const answer = await login(values.identifier.trim(), values.password, values.rememberMe);
      toast.success('Connexion réussie');
      navigate(homePathFor(answer.roles), { replace: true });
    } catch {
      setJustSignedIn(false);
      toast.error('Identifiants incorrects');
    }
  };

  return (
    <AuthLayout heroTitle="Bienvenue sur le portail" heroLines={['Accédez à votre espace personnel', 'et gérez vos activités en toute simplicité.']}>
      <AuthHeading title="Bienvenue" subtitle="Connectez-vous à votre compte" />
      <form noValidate onSubmit={handleSubmit(onSubmit)} className="space-y-5">
        <div>
          <Label htmlFor="identifier">E-mail ou NPI</Label>
          <div className="relative">
            <Mail aria-hidden className="pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-slate-400" />
            <Input
              id="identifier"
              autoComplete="username"
              placeholder="exemple@ecole.bj ou NPI"
              className="h-11 pl-10"
              aria-invalid={!!errors.identifier}
              aria-describedby={errors.identifier ? 'identifier-error' : undefined}
              {...register('identifier')}
            />
          </div>
          <FieldError id="identifier-error" message={errors.identifier?.message} />
        </div>
        <div>
          <Label htmlFor="password">Mot de passe</Label>
          <div className="relative">
            <Lock aria-hidden className="pointer-events-none absolute top-1/2 left-3 z-10 size-4 -translate-y-1/2 text-slate-400" />
            <PasswordInput
              id="password"
              autoComplete="current-password"
              placeholder="••••••••"
              className="h-11 pl-10"
              visible={showPassword}
              onToggle={() => setShowPassword((v) => !v)}
              aria-invalid={!!errors.password}
              aria-describedby={errors.password ? 'password-error' : undefined}
              {...register('password')}
            />
          </div>
          <FieldError id="password-error" message={errors.password?.message} />
        </div>
        <div className="flex items-center justify-between gap-4">
          <div className="flex items-center gap-2">
            <Controller
              control={control}
              name="rememberMe"
              render={({ field }) => (
                <Checkbox id="rememberMe" checked={field.value} onCheckedChange={(v) => field.onChange(v === true)} onBlur={field.onBlur} />
              )}
            />
            <label htmlFor="rememberMe" className="cursor-pointer text-sm text-slate-700 select-none">
              Se souvenir de moi
            </label>
          </div>
          <Link to="/forgot-password" className="text-sm font-medium text-brand hover:text-brand-orange-600 hover:underline">
            Mot de passe oublié ?
          </Link>
        </div>
        <Button type="submit" size="lg" className="w-full" loading={isSubmitting}>
          {isSubmitting ? 'Connexion en cours...' : 'Se connecter'}
        </Button>
      </form>
    </AuthLayout>
  );
}
export default LoginPage;
