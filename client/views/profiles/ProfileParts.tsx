import { useState } from 'react';
import { KeyRound, LogOut, ShieldCheck } from 'lucide-react';
import { logoutAndReload } from '@/core/session';
import { Badge, Button, Card, CardContent, CardHeader, CardTitle, InitialsBadge } from '@/shared/ui';
import { PasswordForm } from './PasswordForm';

export interface IdentityCardProps {
  firstname?: string | null;
  lastname?: string | null;
  roleLabel: string;
}

/** Initials badge ("?" when no name is known), name and the workspace's role label. */
export function IdentityCard({ firstname, lastname, roleLabel }: IdentityCardProps) {
  const name = [firstname, lastname].filter(Boolean).join(' ');
  return (
    <Card className="overflow-hidden">
      <div className="h-20 bg-gradient-to-r from-brand to-brand-600" />
      <div className="flex flex-wrap items-end gap-4 px-6 pb-5">
        <InitialsBadge firstname={firstname} lastname={lastname} size="lg" className="-mt-10 ring-4 ring-white" />
        <div className="min-w-0 pt-3">
          <p className="truncate text-xl font-semibold text-slate-900">{name}</p>
          <Badge variant="info" className="mt-1">
            {roleLabel}
          </Badge>
        </div>
      </div>
    </Card>
  );
}

export function SecurityCard() {
  const [open, setOpen] = useState(false);
  return (
    <Card>
      <CardHeader className="flex-row flex-wrap items-center justify-between gap-3">
        <div className="flex items-center gap-2">
          <ShieldCheck aria-hidden className="size-5 text-brand" />
          <CardTitle>Sécurité</CardTitle>
        </div>
        <Button variant="outline" size="sm" onClick={() => setOpen((v) => !v)} aria-expanded={open}>
          <KeyRound />
          Changer le mot de passe
        </Button>
      </CardHeader>
      {open && (
        <CardContent>
          <PasswordForm onDone={() => setOpen(false)} />
        </CardContent>
      )}
    </Card>
  );
}

export function SignOutButton() {
  const signOut = () => {
    if (window.confirm('Êtes-vous sûr de vouloir vous déconnecter ?')) void logoutAndReload();
  };
  return (
    <Button variant="outline" className="w-full border-red-300 text-red-600 hover:border-red-400 hover:bg-red-50" onClick={signOut}>
      <LogOut />
      Se déconnecter
    </Button>
  );
}
