import { useEffect } from 'react';
import { Controller } from 'react-hook-form';
import { z } from 'zod';
import { Input, Switch, Textarea } from '@/shared/ui';
import { FormDialog } from '@/shared/list';
import { Field, checkedSubmit, useZodForm } from '@/shared/form';
import type { RequiredDocument } from '../settings.types';

export const FAILED = "Une erreur s'est produite";

const documentSchema = z.object({ name: z.string().refine((name) => name.trim() !== '', 'Le nom est requis'), description: z.string(), isRequired: z.boolean() });
type DocumentForm = z.infer<typeof documentSchema>;

function documentFormOf(document: RequiredDocument | 'new' | null): DocumentForm {
  return document && document !== 'new'
    ? { name: document.name, description: document.description ?? '', isRequired: document.isRequired }
    : { name: '', description: '', isRequired: true };
}

export function RequiredDocumentDialog({ document, onClose, onSave }: {
  document: RequiredDocument | 'new' | null;
  onClose: () => void;
  onSave: (body: { name: string; description: string | null; isRequired: boolean }) => Promise<void>;
}) {
  const isNew = document === 'new';
  const form = useZodForm(documentSchema, documentFormOf(null));
  const { reset } = form;
  useEffect(() => {
    if (document) reset(documentFormOf(document));
  }, [document, reset]);
  const nameError = form.formState.errors.name?.message;

  return (
    <FormDialog
      open={document !== null}
      onOpenChange={(o) => !o && onClose()}
      title={isNew ? 'Nouveau document requis' : 'Modifier le document'}
      submitLabel={isNew ? 'Ajouter' : 'Modifier'}
      errorFallback={FAILED}
      onSubmit={checkedSubmit(form, (v) => onSave({ name: v.name.trim(), description: v.description.trim() || null, isRequired: v.isRequired }))}
    >
      <Field id="document-name" label="Nom du document *" error={nameError}>
        <Input id="document-name" placeholder="Ex: Certificat de naissance" aria-invalid={Boolean(nameError)} {...form.register('name')} />
      </Field>
      <Field id="document-description" label="Description" help="Decrivez le document ou precisez les exigences particulieres">
        <Textarea id="document-description" rows={3} placeholder="Informations supplementaires sur le document..." {...form.register('description')} />
      </Field>
      <div className="flex items-center justify-between gap-4 rounded-lg border border-slate-200 px-4 py-3">
        <div>
          <label htmlFor="document-required" className="text-sm font-medium text-slate-900">
            Document obligatoire
          </label>
          <p className="text-xs text-slate-500">Si active, l'etudiant devra obligatoirement fournir ce document</p>
        </div>
        <Controller
          control={form.control}
          name="isRequired"
          render={({ field }) => <Switch id="document-required" checked={field.value} onCheckedChange={field.onChange} />}
        />
      </div>
    </FormDialog>
  );
}
