import { Compass } from 'lucide-react';
import { Link, useLocation } from 'react-router';
import { homePathFor, useSession } from '@/core/session';
import { useDocumentTitle } from '@/core/session/useDocumentTitle';
import { buttonClass } from '@/shared/ui';

/** An address the application does not know: says so and leads to the user's workspace, or to sign-in. */
export function NotFoundPage() {
  const { status, roles } = useSession();
  const { pathname } = useLocation();
  useDocumentTitle('Page introuvable');
  const signedIn = status === 'Authenticated';
  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-8 bg-slate-50 px-6 py-12">
      <img src="/logo-norbela.svg" alt="Norbela" className="h-10 w-auto" />
      <div className="w-full max-w-md rounded-2xl border border-slate-200 bg-white p-8 text-center shadow-sm">
        <span className="mx-auto flex size-14 items-center justify-center rounded-full bg-brand-50">
          <Compass aria-hidden className="size-7 text-brand" />
        </span>
        <h1 className="mt-4 text-xl font-semibold text-slate-900">Page introuvable</h1>
        <p className="mt-2 text-sm leading-relaxed text-slate-600">
          L'adresse <span className="font-mono text-slate-800 break-all">{pathname}</span> ne correspond à aucune page de Norbela. Vérifiez le
          lien ou revenez à l'accueil.
        </p>
        <Link to={signedIn ? homePathFor(roles) : '/'} replace className={buttonClass('primary', 'md', 'mt-6')}>
          {signedIn ? "Retour à l'accueil" : 'Aller à la connexion'}
        </Link>
      </div>
    </main>
  );
}
