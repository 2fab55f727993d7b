import type { ReactNode } from 'react';
import { z } from 'zod';
import { Field, useZodForm } from '@/shared/form';
import { toast, toastError } from '@/shared/toast';
import { Button, Dialog, DialogBody, DialogContent, DialogFooter, DialogHeader, DialogTitle, Input } from '@/shared/ui';
import { useCreateBankAccount } from '../settings.queries';
import { bankAccountBody } from '../providerRules';

const accountSchema = z.object({ bankName: z.string(), accountName: z.string(), accountNumber: z.string(), iban: z.string(), bic: z.string() });
type AccountForm = z.infer<typeof accountSchema>;
const emptyAccount: AccountForm = { bankName: '', accountName: '', accountNumber: '', iban: '', bic: '' };

const optional = (label: string): ReactNode => (
  <>
    {label} <span className="font-normal text-slate-400">(facultatif)</span>
  </>
);

/** A new bank account of the school: the three required fields checked before sending, IBAN and BIC when typed. */
export function BankAccountDialog({ schoolId, open, onOpenChange }: { schoolId: string; open: boolean; onOpenChange: (open: boolean) => void }) {
  const createAccount = useCreateBankAccount(schoolId);
  const form = useZodForm(accountSchema, emptyAccount);
  const busy = form.formState.isSubmitting;

  const add = async (values: AccountForm) => {
    const body = bankAccountBody(values);
    if (!body) {
      toast.error('Veuillez remplir les champs obligatoires');
      return;
    }
    try {
      await createAccount.mutateAsync(body);
      toast.success('Compte bancaire ajoute');
      form.reset(emptyAccount);
      onOpenChange(false);
    } catch (error) {
      toastError(error, "Erreur lors de l'ajout");
    }
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange} busy={busy}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Ajouter un compte bancaire</DialogTitle>
        </DialogHeader>
        <DialogBody className="space-y-4">
          <Field id="bank-bankName" label="Nom de la banque" required>
            <Input id="bank-bankName" placeholder="Ex: BOAD, BOA, Ecobank..." {...form.register('bankName')} />
          </Field>
          <Field id="bank-accountName" label="Titulaire du compte" required>
            <Input id="bank-accountName" placeholder="Nom du titulaire" {...form.register('accountName')} />
          </Field>
          <Field id="bank-accountNumber" label="Numero de compte" required>
            <Input id="bank-accountNumber" placeholder="Numero de compte bancaire" {...form.register('accountNumber')} />
          </Field>
          <div className="grid gap-4 sm:grid-cols-2">
            <Field id="bank-iban" label={optional('IBAN')}>
              <Input id="bank-iban" {...form.register('iban')} />
            </Field>
            <Field id="bank-bic" label={optional('BIC/SWIFT')}>
              <Input id="bank-bic" {...form.register('bic')} />
            </Field>
          </div>
        </DialogBody>
        <DialogFooter>
          <Button variant="outline" disabled={busy} onClick={() => onOpenChange(false)}>
            Annuler
          </Button>
          <Button loading={busy} onClick={() => void form.handleSubmit(add)()}>
            Ajouter
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
