import type { ReactNode } from 'react';
import { ShieldAlert } from 'lucide-react';
import { Link } from 'react-router';
import { homePathFor, useSession } from '@/core/session';
import { buttonClass } from '@/shared/ui';
import { usePageTitle } from './titleStore';
import type { RolePredicate } from './menus';

/** Shown in place of a view the user's role does not open. */
export function RestrictedScreen() {
  const { roles } = useSession();
  usePageTitle('Accès restreint');
  return (
    <div className="flex min-h-[60vh] items-center justify-center">
      <div className="w-full max-w-md rounded-2xl border border-slate-200 bg-white p-8 text-center shadow-sm">
        <span className="mx-auto flex size-14 items-center justify-center rounded-full bg-amber-50">
          <ShieldAlert aria-hidden className="size-7 text-amber-600" />
        </span>
        <h2 className="mt-4 text-xl font-semibold text-slate-900">Écran réservé</h2>
        <p className="mt-2 text-sm leading-relaxed text-slate-600">
          Votre rôle dans l'établissement ne donne pas accès à cet écran. Rapprochez-vous de la direction si vous pensez qu'il
          s'agit d'une erreur.
        </p>
        <Link to={homePathFor(roles)} className={buttonClass('primary', 'md', 'mt-6')}>
          Retour au tableau de bord
        </Link>
      </div>
    </div>
  );
}

/** Shows its view only when the predicate holds for the user's roles. */
export function RoleGate({ allow, children }: { allow: RolePredicate; children: ReactNode }) {
  const { roles } = useSession();
  return allow(roles) ? <>{children}</> : <RestrictedScreen />;
}
