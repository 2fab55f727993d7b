import { useState } from 'react';
import { CreatePaymentDialog } from './CreatePaymentDialog';
import { SelectRegistrationDialog } from './SelectRegistrationDialog';
import type { PaymentSummaryFigures, Registration } from './types';

/** Finding a student, then recording the payment: the two dialogs chained. */
export function PaymentDesk({ open, onOpenChange, schoolId, yearId, onPaid }: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  schoolId: string;
  yearId?: string;
  onPaid?: (summary: PaymentSummaryFigures | undefined) => void;
}) {
  const [chosen, setChosen] = useState<Registration | null>(null);
  return (
    <>
      <SelectRegistrationDialog open={open} onOpenChange={onOpenChange} schoolId={schoolId} yearId={yearId} onSelect={setChosen} />
      {chosen && (
        <CreatePaymentDialog
          open
          onOpenChange={(o) => !o && setChosen(null)}
          registrationId={chosen.id}
          schoolId={schoolId}
          studentName={chosen.student.fullname}
          classroomName={chosen.classroom.fullName}
          onSuccess={onPaid}
        />
      )}
    </>
  );
}
