import { useQuery } from '@tanstack/react-query';
import { Paperclip, Plus, Trash2, X } from 'lucide-react';
import { useState } from 'react';
import { Field } from '@/shared/form';
import { formatAccountingDate, formatTime, schoolToday, schoolWallClock } from '@/shared/format';
import { FormDialog, errorText } from '@/shared/list';
import { toast } from '@/shared/toast';
import { Alert, Badge, Button, Checkbox, Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle, Input, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Textarea } from '@/shared/ui';
import { AccountSelect } from './AccountSelect';
import { partiesQuery, useCreateParty } from './directory.queries';
import { uploadAttachment } from './directory.service';
import { ATTACHMENT_TYPES, BudgetLineSelect, FILES_NOT_ATTACHED_TEXT, francs } from './shared';
import { useCreateExpenses, useDeleteExpensePayment, usePayExpense, useUpdateExpense } from './spending.queries';
import type { Expense, ExpensePayment, ExpensePaymentInput } from './spending.types';

const orNull = (v: string) => (v.trim() ? v.trim() : null);
const amountOf = (text: string) => (text.trim() === '' ? 0 : Number(text));

/** The supplier of an expense: a choice among the active suppliers, or a quick creation that selects the new one. */
function SupplierSection({ id, schoolId, value, onChange, disabled }: { id: string; schoolId: string; value: string | null; onChange: (id: string | null) => void; disabled?: boolean }) {
  const suppliers = useQuery(partiesQuery('suppliers', schoolId));
  const create = useCreateParty('suppliers', schoolId);
  const [quick, setQuick] = useState(false);
  const [name, setName] = useState('');
  const [phone, setPhone] = useState('');
  const items = suppliers.data?.items ?? [];
  const add = async () => {
    try {
      const answer = await create.mutateAsync({ name: name.trim(), personType: 'legal', phone: orNull(phone) });
      if (answer?.message) toast.success(answer.message);
      if (answer?.supplier?.id) onChange(answer.supplier.id);
      setQuick(false);
      setName('');
      setPhone('');
    } catch (failure) {
      toast.error(errorText(failure, 'Création impossible'));
    }
  };
  return (
    <fieldset className="space-y-2 rounded-lg border border-slate-200 p-3">
      <div className="flex items-center justify-between">
        <legend className="text-sm font-semibold text-slate-800">Fournisseur</legend>
        <Button type="button" variant="ghost" size="sm" onClick={() => setQuick((q) => !q)} disabled={disabled}>
          <Plus aria-hidden />
          Nouveau
        </Button>
      </div>
      <Select value={value ?? ''} onValueChange={(v) => onChange(v || null)} disabled={disabled}>
        <SelectTrigger id={id} aria-label="Fournisseur">
          <SelectValue placeholder="Sélectionner un fournisseur" />
        </SelectTrigger>
        <SelectContent>
          {items.map((s) => (
            <SelectItem key={s.id} value={s.id}>
              {s.phone ? `${s.name} · ${s.phone}` : s.name}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
      {quick && (
        <div className="grid gap-2 sm:grid-cols-[1fr_1fr_auto] sm:items-end">
          <Field id={`${id}-new-name`} label="Nom du fournisseur" required>
            <Input id={`${id}-new-name`} value={name} onChange={(e) => setName(e.target.value)} />
          </Field>
          <Field id={`${id}-new-phone`} label="Téléphone">
            <Input id={`${id}-new-phone`} value={phone} onChange={(e) => setPhone(e.target.value)} />
          </Field>
          <Button type="button" variant="outline" disabled={!name.trim() || create.isPending} onClick={() => void add()}>
            Créer le fournisseur
          </Button>
        </div>
      )}
    </fieldset>
  );
}

/** Files chosen for upload after the save. */
function FilePicker({ id, label, help, files, onChange, disabled }: { id: string; label: string; help: string; files: File[]; onChange: (files: File[]) => void; disabled?: boolean }) {
  return (
    <Field id={id} label={label} help={help}>
      <div className="space-y-1.5">
        {files.map((file, index) => (
          <div key={`${file.name}-${index}`} className="flex items-center gap-2 rounded-md border border-dashed border-slate-300 px-2 py-1 text-sm">
            <Paperclip aria-hidden className="size-4 text-slate-400" />
            <span className="min-w-0 flex-1 truncate">{file.name}</span>
            <Button type="button" variant="ghost" size="icon-sm" aria-label={`Retirer ${file.name}`} disabled={disabled} onClick={() => onChange(files.filter((_, i) => i !== index))}>
              <X aria-hidden />
            </Button>
          </div>
        ))}
        <label className="inline-flex cursor-pointer items-center gap-1.5 text-sm font-medium text-brand">
          <Paperclip aria-hidden className="size-4" />
          Joindre un fichier
          <input
            id={id}
            type="file"
            multiple
            accept={ATTACHMENT_TYPES}
            className="sr-only"
            disabled={disabled}
            onChange={(e) => {
              const chosen = Array.from(e.target.files ?? []);
              e.target.value = '';
              onChange([...files, ...chosen]);
            }}
          />
        </label>
      </div>
    </Field>
  );
}

interface Block {
  key: number;
  accountId: string | null;
  supplierId: string | null;
  product: string;
  quantity: string;
  unitPrice: string;
  files: File[];
}
let blockKeys = 0;
const newBlock = (): Block => ({ key: ++blockKeys, accountId: null, supplierId: null, product: '', quantity: '1', unitPrice: '0', files: [] });

/** The first refusal of a batch, "Ligne {n} : " before it when there are several blocks. */
export function batchError(blocks: Pick<Block, 'product' | 'supplierId' | 'quantity' | 'unitPrice'>[]): string | null {
  for (const [index, b] of blocks.entries()) {
    let message: string | null = null;
    if (!b.product.trim()) message = 'le nom du produit ou service est requis';
    else if (!b.supplierId) message = 'sélectionnez un fournisseur';
    else if (!(amountOf(b.quantity) > 0)) message = 'la quantité doit être supérieure à 0';
    else if (!(amountOf(b.unitPrice) > 0)) message = 'le prix unitaire doit être supérieur à 0';
    if (message) return blocks.length > 1 ? `Ligne ${index + 1} : ${message}` : message;
  }
  return null;
}

/** Files still to attach to each created expense (kept between submits: a retry never creates the batch again). */
type Uploads = { expenseId: string; files: File[] }[];

/** "Nouvelles dépenses": several expenses of one day and one budget line, created together, then their files. */
export function ExpenseBatchDialog({ schoolId, yearId, open, onOpenChange }: { schoolId: string; yearId: string | undefined; open: boolean; onOpenChange: (open: boolean) => void }) {
  const [date, setDate] = useState(() => schoolToday());
  const [budgetLineId, setBudgetLineId] = useState<string | null>(null);
  const [blocks, setBlocks] = useState<Block[]>(() => [newBlock()]);
  const [shared, setShared] = useState<File[]>([]);
  const [uploads, setUploads] = useState<Uploads | null>(null);
  const create = useCreateExpenses(schoolId);
  const total = blocks.reduce((sum, b) => sum + amountOf(b.quantity) * amountOf(b.unitPrice), 0);
  const setBlock = (key: number, patch: Partial<Block>) => setBlocks((list) => list.map((b) => (b.key === key ? { ...b, ...patch } : b)));

  const reset = () => {
    setDate(schoolToday());
    setBudgetLineId(null);
    setBlocks([newBlock()]);
    setShared([]);
    setUploads(null);
  };

  /** Expenses in parallel, each one's files in order; what is sent leaves the list. */
  const sendFiles = async (pending: Uploads) => {
    let left = pending;
    const forget = (expenseId: string) => {
      left = left.map((u) => (u.expenseId === expenseId ? { ...u, files: u.files.slice(1) } : u));
      setUploads(left);
    };
    const results = await Promise.allSettled(
      pending.map(async ({ expenseId, files }) => {
        for (const file of files) {
          await uploadAttachment('depense', expenseId, file);
          forget(expenseId);
        }
      }),
    );
    const failed = results.find((r): r is PromiseRejectedResult => r.status === 'rejected');
    if (failed) throw failed.reason;
  };

  const submit = async () => {
    if (uploads) {
      await sendFiles(uploads);
      onOpenChange(false);
      return;
    }
    const refusal = batchError(blocks);
    if (refusal) throw new Error(refusal);
    const answer = await create.mutateAsync({
      yearId,
      expenseDate: date,
      budgetLineId,
      lines: blocks.map((b) => ({ operationAccountId: b.accountId, supplierId: b.supplierId, productName: b.product.trim(), quantity: amountOf(b.quantity), unitPrice: amountOf(b.unitPrice) })),
    });
    const created = answer?.depenses;
    const fileCount = blocks.reduce((n, b) => n + b.files.length + shared.length, 0);
    if (!created) {
      // Queued offline: no expense exists yet to attach files to.
      if (fileCount > 0) toast.info(FILES_NOT_ATTACHED_TEXT);
      onOpenChange(false);
      return;
    }
    if (answer.message) toast.success(answer.message);
    const pending: Uploads = created.map((expense, i) => ({ expenseId: expense.id, files: [...(blocks[i]?.files ?? []), ...shared] })).filter((u) => u.files.length > 0);
    setUploads(pending);
    await sendFiles(pending);
    onOpenChange(false);
  };

  return (
    <FormDialog
      open={open}
      onOpenChange={onOpenChange}
      onClosed={reset}
      size="lg"
      title="Nouvelles dépenses"
      description="Saisissez plusieurs dépenses du même jour et de la même ligne budgétaire. Chaque dépense sera réglée ensuite."
      submitLabel={uploads ? 'Joindre les pièces restantes' : blocks.length > 1 ? 'Enregistrer les dépenses' : 'Enregistrer la dépense'}
      errorFallback="Une erreur est survenue"
      onSubmit={submit}
    >
      <div className="space-y-4">
        {uploads && <Alert variant="warning">Dépenses enregistrées : certaines pièces n'ont pas pu être jointes.</Alert>}
        <div className="grid gap-4 sm:grid-cols-2">
          <Field id="batch-date" label="Date" required>
            <Input id="batch-date" type="date" value={date} onChange={(e) => setDate(e.target.value)} disabled={!!uploads} />
          </Field>
          <BudgetLineSelect id="batch-budget" schoolId={schoolId} category="expense" value={budgetLineId} onChange={setBudgetLineId} help="Partagée par toutes les lignes ci-dessous." />
        </div>
        {blocks.map((b, index) => (
          <section key={b.key} aria-label={`Dépense ${index + 1}`} className="space-y-3 rounded-xl border border-slate-200 p-4">
            <div className="flex items-center justify-between">
              <h3 className="font-semibold text-slate-900">Dépense {index + 1}</h3>
              {blocks.length > 1 && (
                <Button type="button" variant="ghost" size="icon-sm" aria-label={`Retirer la dépense ${index + 1}`} disabled={!!uploads} onClick={() => setBlocks((list) => list.filter((x) => x.key !== b.key))}>
                  <Trash2 aria-hidden />
                </Button>
              )}
            </div>
            <AccountSelect id={`batch-account-${b.key}`} category="expense" label="Type de dépense (compte)" required noneLabel="Non précisé" value={b.accountId} onChange={(v) => setBlock(b.key, { accountId: v })} disabled={!!uploads} />
            <SupplierSection id={`batch-supplier-${b.key}`} schoolId={schoolId} value={b.supplierId} onChange={(v) => setBlock(b.key, { supplierId: v })} disabled={!!uploads} />
            <Field id={`batch-product-${b.key}`} label="Produit ou service" required>
              <Input id={`batch-product-${b.key}`} placeholder="Ex : Ramettes A4, Réparation photocopieuse…" value={b.product} onChange={(e) => setBlock(b.key, { product: e.target.value })} disabled={!!uploads} />
            </Field>
            <div className="grid gap-3 sm:grid-cols-3">
              <Field id={`batch-quantity-${b.key}`} label="Quantité" required>
                <Input id={`batch-quantity-${b.key}`} type="number" min={1} step={1} value={b.quantity} onChange={(e) => setBlock(b.key, { quantity: e.target.value })} disabled={!!uploads} />
              </Field>
              <Field id={`batch-price-${b.key}`} label="Prix unitaire" required help="FCFA">
                <Input id={`batch-price-${b.key}`} type="number" min={0} step={1} value={b.unitPrice} onChange={(e) => setBlock(b.key, { unitPrice: e.target.value })} disabled={!!uploads} />
              </Field>
              <div>
                <Label>Montant</Label>
                <p className="mt-2 font-semibold tabular-nums" data-testid="block-amount">
                  {francs(amountOf(b.quantity) * amountOf(b.unitPrice))}
                </p>
              </div>
            </div>
            <FilePicker id={`batch-files-${b.key}`} label="Pièces de cette dépense" help="Facultatif. Images ou PDF, 5 Mo max." files={b.files} onChange={(files) => setBlock(b.key, { files })} disabled={!!uploads} />
          </section>
        ))}
        <Button type="button" variant="outline" onClick={() => setBlocks((list) => [...list, newBlock()])} disabled={!!uploads}>
          <Plus aria-hidden />
          Ajouter une dépense
        </Button>
        <FilePicker id="batch-shared-files" label="Pièces justificatives partagées" help="Rattachées à chaque dépense du lot. Images ou PDF, 5 Mo max." files={shared} onChange={setShared} disabled={!!uploads} />
        <p className="text-right text-sm text-slate-600">
          Total du lot : <span className="text-lg font-bold text-brand tabular-nums" data-testid="batch-total">{francs(total)}</span>
        </p>
      </div>
    </FormDialog>
  );
}

/** "Modifier la dépense": everything but its files and payments. */
export function ExpenseEditDialog({ schoolId, expense, onClose }: { schoolId: string; expense: Expense | null; onClose: () => void }) {
  const [openedOn, setOpenedOn] = useState<Expense | null>(null);
  const [form, setForm] = useState({ accountId: null as string | null, supplierId: null as string | null, product: '', quantity: '1', unitPrice: '0', budgetLineId: null as string | null, reference: '', notes: '' });
  if (expense && openedOn !== expense) {
    setOpenedOn(expense);
    setForm({
      accountId: expense.operationAccount?.id ?? null,
      supplierId: expense.supplier?.id ?? null,
      product: expense.productName,
      quantity: String(expense.quantity),
      unitPrice: String(expense.unitPrice),
      budgetLineId: expense.budgetLine?.id ?? null,
      reference: expense.reference ?? '',
      notes: expense.notes ?? '',
    });
  }
  const update = useUpdateExpense(schoolId);
  const set = (patch: Partial<typeof form>) => setForm((f) => ({ ...f, ...patch }));
  const amount = amountOf(form.quantity) * amountOf(form.unitPrice);

  const submit = async () => {
    if (!expense) return;
    if (!form.product.trim()) throw new Error('Le nom du produit ou service est requis');
    if (!(amountOf(form.quantity) > 0)) throw new Error('La quantité doit être supérieure à 0');
    if (!(amountOf(form.unitPrice) > 0)) throw new Error('Le prix unitaire doit être supérieur à 0');
    if (!form.supplierId) throw new Error('Sélectionnez un fournisseur');
    const answer = await update.mutateAsync({
      expenseId: expense.id,
      body: {
        productName: form.product.trim(),
        quantity: amountOf(form.quantity),
        unitPrice: amountOf(form.unitPrice),
        operationAccountId: form.accountId,
        budgetLineId: form.budgetLineId,
        supplierId: form.supplierId,
        reference: orNull(form.reference),
        notes: orNull(form.notes),
      },
    });
    if (answer?.message) toast.success(answer.message);
  };

  return (
    <FormDialog
      open={!!expense}
      onOpenChange={(open) => !open && onClose()}
      onClosed={() => setOpenedOn(null)}
      title="Modifier la dépense"
      description={`Total : ${francs(amount)}`}
      submitLabel="Enregistrer"
      errorFallback="Une erreur est survenue"
      onSubmit={submit}
      size="lg"
    >
      <div className="space-y-3">
        <AccountSelect id="edit-account" category="expense" label="Type de dépense (compte)" noneLabel="Non précisé" value={form.accountId} onChange={(v) => set({ accountId: v })} />
        <SupplierSection id="edit-supplier" schoolId={schoolId} value={form.supplierId} onChange={(v) => set({ supplierId: v })} />
        <Field id="edit-product" label="Produit ou service" required>
          <Input id="edit-product" value={form.product} onChange={(e) => set({ product: e.target.value })} />
        </Field>
        <div className="grid gap-3 sm:grid-cols-3">
          <Field id="edit-quantity" label="Quantité" required>
            <Input id="edit-quantity" type="number" min={1} step={1} value={form.quantity} onChange={(e) => set({ quantity: e.target.value })} />
          </Field>
          <Field id="edit-price" label="Prix unitaire" required>
            <Input id="edit-price" type="number" min={0} step={1} value={form.unitPrice} onChange={(e) => set({ unitPrice: e.target.value })} />
          </Field>
          <div>
            <Label>Montant</Label>
            <p className="mt-2 font-semibold tabular-nums">{francs(amount)}</p>
          </div>
        </div>
        <BudgetLineSelect id="edit-budget" schoolId={schoolId} category="expense" value={form.budgetLineId} onChange={(v) => set({ budgetLineId: v })} />
        <Field id="edit-reference" label="Référence externe">
          <Input id="edit-reference" value={form.reference} onChange={(e) => set({ reference: e.target.value })} />
        </Field>
        <Field id="edit-notes" label="Notes">
          <Textarea id="edit-notes" value={form.notes} onChange={(e) => set({ notes: e.target.value })} />
        </Field>
      </div>
    </FormDialog>
  );
}

/** Now on the school's clock, to the minute: "2026-11-04T09:30". */
function nowLocal(): string {
  const c = schoolWallClock(new Date());
  const two = (n: number) => String(n).padStart(2, '0');
  return c ? `${c.year}-${two(c.month)}-${two(c.day)}T${two(c.hour)}:${two(c.minute)}` : '';
}

interface AibForm {
  on: boolean;
  amount: string;
  rate: string;
}
const noAib: AibForm = { on: false, amount: '', rate: '' };

/** The first refusal of a payment, in the order the dialog checks them. */
export function paymentError(p: { amount: number; remaining: number; treasuryAccountId: string | null; withheld: AibForm; invoiced: AibForm }): string | null {
  if (!(p.amount > 0)) return 'Le montant payé doit être supérieur à 0';
  if (p.amount > p.remaining) return 'Le montant dépasse le reste à payer';
  if (!p.treasuryAccountId) return 'Sélectionnez la méthode de paiement (compte de trésorerie)';
  if (p.withheld.on && amountOf(p.withheld.amount) > p.amount) return "L'AIB prélevée par l'école dépasse le paiement";
  if (p.invoiced.on && amountOf(p.invoiced.amount) > p.amount) return "L'AIB prélevée par le fournisseur dépasse le paiement";
  return null;
}

function AibBlock({ id, label, value, onChange }: { id: string; label: string; value: AibForm; onChange: (v: AibForm) => void }) {
  return (
    <div className="space-y-2 rounded-lg border border-slate-200 p-3">
      <label className="flex items-center gap-2 text-sm font-medium text-slate-800">
        <Checkbox id={id} checked={value.on} onCheckedChange={(checked) => onChange({ ...value, on: checked === true })} />
        {label}
      </label>
      {value.on && (
        <div className="grid gap-3 sm:grid-cols-2">
          <Field id={`${id}-amount`} label="Montant AIB (FCFA)">
            <Input id={`${id}-amount`} type="number" min={0} step={1} value={value.amount} onChange={(e) => onChange({ ...value, amount: e.target.value })} />
          </Field>
          <Field id={`${id}-rate`} label="Taux %">
            <Input id={`${id}-rate`} inputMode="decimal" value={value.rate} onChange={(e) => onChange({ ...value, rate: e.target.value })} />
          </Field>
        </div>
      )}
    </div>
  );
}

/** "Payer la dépense": one payment, at most what remains, with its optional AIB. */
export function ExpensePayDialog({ schoolId, expense, onClose }: { schoolId: string; expense: Expense | null; onClose: () => void }) {
  const [openedOn, setOpenedOn] = useState<Expense | null>(null);
  const [amount, setAmount] = useState('');
  const [paidAt, setPaidAt] = useState('');
  const [treasury, setTreasury] = useState<string | null>(null);
  const [reference, setReference] = useState('');
  const [withheld, setWithheld] = useState<AibForm>(noAib);
  const [invoiced, setInvoiced] = useState<AibForm>(noAib);
  if (expense && openedOn !== expense) {
    setOpenedOn(expense);
    setAmount(String(expense.remaining));
    setPaidAt(nowLocal());
    setTreasury(null);
    setReference('');
    setWithheld(noAib);
    setInvoiced(noAib);
  }
  const pay = usePayExpense(schoolId);

  const submit = async () => {
    if (!expense) return;
    const value = amountOf(amount);
    const refusal = paymentError({ amount: value, remaining: expense.remaining, treasuryAccountId: treasury, withheld, invoiced });
    if (refusal) throw new Error(refusal);
    const aib = (f: AibForm) => (f.on ? { amount: amountOf(f.amount), rate: f.rate.trim() ? f.rate.trim() : null } : undefined);
    const body: ExpensePaymentInput = { paidAt, amount: value, treasuryAccountId: treasury, reference: orNull(reference) };
    const w = aib(withheld);
    const i = aib(invoiced);
    if (w) body.withheld = w;
    if (i) body.invoiced = i;
    const answer = await pay.mutateAsync({ expenseId: expense.id, body });
    if (answer?.message) toast.success(answer.message);
  };

  return (
    <FormDialog
      open={!!expense}
      onOpenChange={(open) => !open && onClose()}
      onClosed={() => setOpenedOn(null)}
      title="Payer la dépense"
      description={expense ? `${expense.productName} · reste à payer ${francs(expense.remaining)}` : ''}
      submitLabel="Enregistrer le paiement"
      errorFallback="Une erreur est survenue"
      onSubmit={submit}
    >
      <div className="space-y-3">
        <div className="grid gap-3 sm:grid-cols-2">
          <Field id="pay-amount" label="Montant payé" required help="FCFA">
            <Input id="pay-amount" type="number" min={0} step={1} value={amount} onChange={(e) => setAmount(e.target.value)} />
          </Field>
          <Field id="pay-at" label="Date et heure" required>
            <Input id="pay-at" type="datetime-local" value={paidAt} onChange={(e) => setPaidAt(e.target.value)} />
          </Field>
        </div>
        <AccountSelect id="pay-treasury" category="treasury" label="Méthode de paiement (trésorerie)" required placeholder="Caisse, banque, Mobile Money…" noneLabel="Non précisée" value={treasury} onChange={setTreasury} />
        <Field id="pay-reference" label="Référence externe">
          <Input id="pay-reference" placeholder="ID transaction MoMo, n° chèque…" value={reference} onChange={(e) => setReference(e.target.value)} />
        </Field>
        <AibBlock id="pay-withheld" label="AIB prélevée par l'école" value={withheld} onChange={setWithheld} />
        <AibBlock id="pay-invoiced" label="AIB prélevée par le fournisseur" value={invoiced} onChange={setInvoiced} />
      </div>
    </FormDialog>
  );
}

/** "05 nov. 2026 09:30". */
const paidAtText = (p: ExpensePayment) => `${formatAccountingDate(p.paidAt)} ${formatTime(p.paidAt)}`;

/** "Paiements de la dépense": each payment with its AIB; a payment is deleted at once. */
export function ExpensePaymentsDialog({ schoolId, expense, onClose }: { schoolId: string; expense: Expense | null; onClose: () => void }) {
  const remove = useDeleteExpensePayment(schoolId);
  const [removing, setRemoving] = useState<string | null>(null);
  const drop = async (payment: ExpensePayment) => {
    setRemoving(payment.id);
    try {
      const answer = await remove.mutateAsync(payment.id);
      if (answer?.message) toast.success(answer.message);
      onClose();
    } catch (failure) {
      toast.error(errorText(failure, 'Suppression impossible'));
    } finally {
      setRemoving(null);
    }
  };
  return (
    <Dialog open={!!expense} onOpenChange={(open) => !open && !removing && onClose()}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Paiements de la dépense</DialogTitle>
          <DialogDescription>{expense ? `${expense.productName} · ${francs(expense.amount)} · payé ${francs(expense.amountPaid)}` : ''}</DialogDescription>
        </DialogHeader>
        {expense && expense.payments.length === 0 ? (
          <p className="py-4 text-center text-sm text-slate-500">Aucun paiement enregistré pour cette dépense.</p>
        ) : (
          <ul className="space-y-2" aria-label="Paiements">
            {expense?.payments.map((p) => (
              <li key={p.id} className="flex items-start justify-between gap-3 rounded-lg border border-slate-200 p-3">
                <div className="min-w-0 space-y-1">
                  <p className="font-semibold tabular-nums">{francs(p.amount)}</p>
                  <p className="text-sm text-slate-600">
                    {paidAtText(p)}
                    {p.treasuryAccount ? ` · ${p.treasuryAccount.name}` : ''}
                  </p>
                  {p.reference && <p className="text-xs text-slate-500">Réf. {p.reference}</p>}
                  {p.aibs.length > 0 && (
                    <div className="flex flex-wrap gap-1.5">
                      {p.aibs.map((a) => (
                        <Badge key={a.id} variant={a.type === 'withheld' ? 'info' : 'warning'}>
                          AIB {a.typeLabel} · {francs(a.amount)}
                        </Badge>
                      ))}
                    </div>
                  )}
                </div>
                <Button variant="ghost" size="icon-sm" aria-label={`Supprimer le paiement de ${francs(p.amount)}`} disabled={!!removing} onClick={() => void drop(p)}>
                  <Trash2 aria-hidden className="text-red-600" />
                </Button>
              </li>
            ))}
          </ul>
        )}
      </DialogContent>
    </Dialog>
  );
}
