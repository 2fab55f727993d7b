import type { ReactNode } from 'react';
import { Link } from 'react-router';
import { ArrowLeft } from 'lucide-react';

interface AuthLayoutProps {
  /** The large heading over the photograph. */
  heroTitle: string;
  /** The two lines under it. */
  heroLines: [string, string];
  children: ReactNode;
}

/** The guest screens: photograph and welcome on the left half of wide windows, the form on the right. */
export function AuthLayout({ heroTitle, heroLines, children }: AuthLayoutProps) {
  return (
    <div className="flex min-h-screen bg-white">
      <aside className="relative hidden w-1/2 overflow-hidden lg:block">
        <img src="/images/login-image.webp" alt="" className="absolute inset-0 size-full object-cover" />
        <div className="absolute inset-0 bg-gradient-to-br from-brand/90 via-brand/70 to-slate-950/85" />
        <div className="relative flex h-full flex-col justify-between p-12 text-white">
          <img src="/logo-white.svg" alt="Norbela" className="h-10 w-auto self-start" />
          <div className="max-w-md">
            <div className="mb-6 h-1 w-14 rounded-full bg-brand-orange" />
            <h1 className="text-4xl leading-tight font-bold tracking-tight">{heroTitle}</h1>
            <p className="mt-4 text-lg leading-relaxed text-white/80">
              {heroLines[0]}
              <br />
              {heroLines[1]}
            </p>
          </div>
          <p className="text-sm text-white/60">© {new Date().getFullYear()} Norbela · Gestion scolaire</p>
        </div>
      </aside>
      <main className="relative flex w-full flex-col px-6 py-8 sm:px-12 lg:w-1/2">
        <div className="flex items-center justify-between">
          <img src="/logo-norbela.svg" alt="Norbela" className="h-9 w-auto lg:invisible" />
          <span aria-hidden className="rounded-full border border-brand/15 bg-brand-50 px-4 py-1.5 text-sm font-medium text-brand">
            Se connecter
          </span>
        </div>
        <div className="flex flex-1 items-center justify-center py-10">
          <div className="w-full max-w-md">{children}</div>
        </div>
      </main>
    </div>
  );
}

export function AuthHeading({ title, subtitle }: { title: string; subtitle: string }) {
  return (
    <div className="mb-8">
      <h2 className="text-3xl font-bold tracking-tight text-slate-900">{title}</h2>
      <p className="mt-2 text-slate-500">{subtitle}</p>
    </div>
  );
}

export function BackToLogin() {
  return (
    <Link to="/" className="inline-flex items-center gap-1.5 text-sm font-medium text-brand hover:text-brand-orange-600 hover:underline">
      <ArrowLeft className="size-4" />
      Retour à la connexion
    </Link>
  );
}

