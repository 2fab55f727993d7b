import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Landmark, Plus, Trash2 } from 'lucide-react';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Skeletons } from '@/shared/ui';
import { ConfirmDialog } from '@/shared/list';
import { toast, toastError } from '@/shared/toast';
import { bankAccountsQuery, useDeleteBankAccount } from '../settings.queries';
import { BankAccountDialog } from './BankAccountDialog';

export function BankAccountsCard({ schoolId }: { schoolId: string }) {
  const query = useQuery(bankAccountsQuery(schoolId));
  const deleteAccount = useDeleteBankAccount(schoolId);
  const [adding, setAdding] = useState(false);
  const [deleting, setDeleting] = useState<string | null>(null);

  return (
    <Card>
      <CardHeader className="flex flex-row items-start justify-between gap-4">
        <div>
          <CardTitle>Coordonnees bancaires</CardTitle>
          <CardDescription>Renseignez les comptes bancaires de l'ecole pour les paiements par virement.</CardDescription>
        </div>
        <Button variant="secondary" onClick={() => setAdding(true)}>
          <Plus aria-hidden className="size-4" />
          Ajouter un compte bancaire
        </Button>
      </CardHeader>
      <CardContent className="space-y-3">
        {query.isLoading ? (
          <Skeletons count={2} className="h-20 rounded-xl bg-slate-100" />
        ) : (query.data ?? []).length === 0 ? (
          <div className="py-8 text-center">
            <Landmark aria-hidden className="mx-auto mb-2 size-9 text-slate-300" />
            <p className="font-medium text-slate-700">Aucun compte bancaire renseigne</p>
            <p className="text-sm text-slate-500">Ajoutez les coordonnees bancaires pour les virements</p>
          </div>
        ) : (
          (query.data ?? []).map((a) => (
            <div key={a.id} className="flex items-start justify-between gap-4 rounded-xl border border-slate-200 p-4">
              <div className="space-y-0.5 text-sm">
                <p className="font-semibold text-slate-900">{a.bankName}</p>
                <p className="text-slate-600">Titulaire : {a.accountName}</p>
                <p className="text-slate-600">
                  N de compte : <span className="font-mono">{a.accountNumber}</span>
                </p>
                {a.iban && <p className="text-slate-600">IBAN : {a.iban}</p>}
                {a.bic && <p className="text-slate-600">BIC/SWIFT : {a.bic}</p>}
              </div>
              <Button size="icon-sm" variant="ghost" aria-label={`Supprimer ${a.bankName}`} className="text-red-600 hover:bg-red-50" onClick={() => setDeleting(a.id)}>
                <Trash2 aria-hidden className="size-4" />
              </Button>
            </div>
          ))
        )}
      </CardContent>
      <BankAccountDialog schoolId={schoolId} open={adding} onOpenChange={setAdding} />
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(o) => !o && setDeleting(null)}
        title="Supprimer ce compte bancaire ?"
        description=""
        confirmLabel="Supprimer"
        destructive
        onConfirm={async () => {
          try {
            await deleteAccount.mutateAsync(deleting!);
            toast.success('Compte bancaire supprime');
          } catch (error) {
            toastError(error, 'Erreur lors de la suppression');
            throw error;
          }
        }}
      />
    </Card>
  );
}
