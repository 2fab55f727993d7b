import { useRef, useState, type ReactNode } from 'react';
import { Download, FileUp } from 'lucide-react';
import { saveDocument } from '@/core/api';
import { toast } from '@/shared/toast';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Spinner } from '@/shared/ui';
import { useValidateImportFile } from '../imports.queries';
import { downloadImportTemplate } from '../imports.service';
import type { ImportKind, ImportPlan } from '../imports.types';
import { TEMPLATE_FAILED, TEMPLATE_NAMES, WRONG_FILE, isCsvFileName } from '../importRules';
import { failure } from './failure';

function Code({ children }: { children: ReactNode }) {
  return <code className="rounded bg-slate-100 px-1 py-0.5 text-xs text-slate-800">{children}</code>;
}

function uploadTexts(kind: ImportKind): { title: string; text: ReactNode } {
  if (kind === 'students')
    return {
      title: 'Importer les élèves',
      text: (
        <>
          Téléchargez le modèle, remplissez-le, puis importez-le. Les classes doivent déjà exister (onglet Classes). Les colonnes parent sont optionnelles : renseignées, le compte parent est créé en
          même temps ; vides, l'élève est créé seul. La colonne <Code>parent_smartphone</Code> (oui/non) indique si le parent possède un smartphone.
        </>
      ),
    };
  if (kind === 'teachers')
    return {
      title: 'Importer les enseignants',
      text: (
        <>
          Téléchargez le modèle, remplissez-le, puis importez-le. Chaque enseignant est rattaché à l'école pour l'année en cours. Les matières sont reliées aux cours existants ; le contrat (type +
          salaire) est optionnel. Les colonnes <Code>npi</Code>, <Code>ifu</Code> et <Code>ifu_commercial</Code> (oui/non) sont obligatoires. Les comptes créés n'ont pas de mot de passe : chaque
          nouvel enseignant reçoit par e-mail un lien pour choisir le sien.
        </>
      ),
    };
  return {
    title: 'Importer les frais de scolarité',
    text: (
      <>
        Téléchargez le modèle, remplissez-le, puis importez-le. Chaque ligne définit, pour une classe existante, les frais de scolarité et d'inscription de l'année en cours. La colonne{' '}
        <Code>tranches</Code> (optionnelle) décrit un échéancier : <Code>montant:AAAA-MM-JJ</Code> séparés par <Code>|</Code> (la somme doit égaler la scolarité). Une classe déjà paramétrée est mise à
        jour.
      </>
    ),
  };
}

export function UploadStep({ kind, schoolId, onPlan }: { kind: ImportKind; schoolId: string; onPlan: (plan: ImportPlan) => void }) {
  const picker = useRef<HTMLInputElement>(null);
  const validate = useValidateImportFile(schoolId, kind, { onSuccess: onPlan, onError: (e) => toast.error(failure(e)) });
  const [downloading, setDownloading] = useState(false);
  const texts = uploadTexts(kind);
  const template = async () => {
    setDownloading(true);
    try {
      saveDocument(await downloadImportTemplate(schoolId, kind), TEMPLATE_NAMES[kind]);
    } catch {
      toast.error(TEMPLATE_FAILED);
    } finally {
      setDownloading(false);
    }
  };
  const chosen = (file: File | undefined) => {
    if (picker.current) picker.current.value = '';
    if (!file) return;
    if (!isCsvFileName(file.name)) {
      toast.error(WRONG_FILE);
      return;
    }
    validate.mutate(file);
  };
  return (
    <Card>
      <CardHeader>
        <CardTitle>{texts.title}</CardTitle>
        <CardDescription>{texts.text}</CardDescription>
      </CardHeader>
      <CardContent className="flex flex-wrap gap-3">
        <Button variant="outline" onClick={() => void template()} disabled={downloading}>
          {downloading ? <Spinner /> : <Download className="size-4" />}
          Télécharger le modèle CSV
        </Button>
        <Button onClick={() => picker.current?.click()} disabled={validate.isPending}>
          {validate.isPending ? <Spinner /> : <FileUp className="size-4" />}
          Choisir un fichier CSV
        </Button>
        <input ref={picker} type="file" accept=".csv,text/csv" className="hidden" data-testid="import-file" onChange={(e) => chosen(e.target.files?.[0])} />
      </CardContent>
    </Card>
  );
}

