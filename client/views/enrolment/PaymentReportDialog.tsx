import { useMemo, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { FileDown } from 'lucide-react';
import { saveDocument } from '@/core/api';
import { Alert, Button, Dialog, DialogBody, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/shared/ui';
import { toast, toastError } from '@/shared/toast';
import { schoolClassroomsQuery } from '@/views/pedagogy';
import { downloadPaymentReport } from './registrations.service';
import { levelsOf, paymentReportFileName } from './displayRules';

export function PaymentReportDialog({ open, onOpenChange, schoolId, yearId }: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  schoolId: string;
  yearId?: string;
}) {
  const [busy, setBusy] = useState(false);
  return (
    <Dialog open={open} onOpenChange={onOpenChange} busy={busy}>
      <DialogContent size="md">
        <DialogHeader>
          <DialogTitle>Exporter l'état de paiement</DialogTitle>
          <DialogDescription>
            Sélectionnez la classe pour générer le PDF des états de paiement des élèves (total à payer, montant payé, reste, échéances et contact parent).
          </DialogDescription>
        </DialogHeader>
        {open && <ReportForm schoolId={schoolId} yearId={yearId} busy={busy} setBusy={setBusy} close={() => onOpenChange(false)} />}
      </DialogContent>
    </Dialog>
  );
}

function ReportForm({ schoolId, yearId, busy, setBusy, close }: { schoolId: string; yearId?: string; busy: boolean; setBusy: (b: boolean) => void; close: () => void }) {
  const classrooms = useQuery(schoolClassroomsQuery(schoolId));
  const [level, setLevel] = useState('');
  const [classroomId, setClassroomId] = useState('');
  const levels = useMemo(() => levelsOf(classrooms.data ?? []), [classrooms.data]);
  const ofLevel = (classrooms.data ?? []).filter((c) => c.level === level);
  const chosen = ofLevel.find((c) => c.id === classroomId);

  if (classrooms.isSuccess && levels.length === 0) {
    return (
      <>
        <DialogBody>
          <Alert variant="info" title="Aucune classe disponible">
            Aucune classe n'a encore été créée pour cette école. Créez d'abord une classe pour pouvoir exporter un état de paiement.
          </Alert>
        </DialogBody>
        <DialogFooter>
          <Button variant="outline" onClick={close}>
            Fermer
          </Button>
        </DialogFooter>
      </>
    );
  }

  const exportPdf = async () => {
    if (!chosen) return;
    setBusy(true);
    try {
      const pdf = await downloadPaymentReport(schoolId, chosen.id, yearId);
      saveDocument(pdf, paymentReportFileName(chosen.fullName));
      toast.success('État de paiement exporté');
      setBusy(false);
      close();
    } catch (error) {
      setBusy(false);
      toastError(error, "Impossible de générer l'export.");
    }
  };

  return (
    <>
      <DialogBody className="space-y-4">
        <div className="space-y-1.5">
          <Label htmlFor="report-level">Niveau</Label>
          <Select
            value={level || undefined}
            onValueChange={(v) => {
              setLevel(v);
              setClassroomId('');
            }}
          >
            <SelectTrigger id="report-level">
              <SelectValue placeholder={classrooms.isLoading ? 'Chargement...' : 'Sélectionner un niveau'} />
            </SelectTrigger>
            <SelectContent>
              {levels.map((l) => (
                <SelectItem key={l.value} value={l.value}>
                  {l.label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
        <div className="space-y-1.5">
          <Label htmlFor="report-classroom">Classe</Label>
          <Select value={classroomId || undefined} onValueChange={setClassroomId} disabled={!level}>
            <SelectTrigger id="report-classroom">
              <SelectValue placeholder="Sélectionner une classe" />
            </SelectTrigger>
            <SelectContent>
              {ofLevel.map((c) => (
                <SelectItem key={c.id} value={c.id}>
                  {c.fullName}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
      </DialogBody>
      <DialogFooter>
        <Button variant="outline" disabled={busy} onClick={close}>
          Annuler
        </Button>
        <Button disabled={!chosen || busy} loading={busy} onClick={exportPdf}>
          {!busy && <FileDown aria-hidden className="size-4" />}
          {busy ? 'Génération...' : 'Exporter en PDF'}
        </Button>
      </DialogFooter>
    </>
  );
}
