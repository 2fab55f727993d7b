import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { useNetworkStatus } from '@/core/offline';
import { CreatePaymentDialog } from './CreatePaymentDialog';
import { SelectRegistrationDialog } from './SelectRegistrationDialog';
import { deskRegistrationsQuery, paymentMethodsQuery } from './enrolment.queries';
import type { KnownRegistration } from './deskOffline';
import type { PaymentSummaryFigures } from './types';

/**
 * Finding a student, then recording the payment: the two dialogs chained. While the server can be reached,
 * the year's active registrations and the methods are kept up to date on this device, so that a payment can
 * still be found and queued without it.
 */
export function PaymentDesk({ open, onOpenChange, schoolId, yearId, onPaid }: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  schoolId: string;
  yearId?: string;
  onPaid?: (summary: PaymentSummaryFigures | undefined) => void;
}) {
  const [chosen, setChosen] = useState<KnownRegistration | null>(null);
  const { isOnline } = useNetworkStatus();
  const registrations = deskRegistrationsQuery(schoolId, yearId);
  useQuery({ ...registrations, enabled: registrations.enabled === true && isOnline });
  useQuery({ ...paymentMethodsQuery(schoolId, yearId), enabled: Boolean(schoolId && yearId) && isOnline });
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
          registration={chosen}
          onSuccess={onPaid}
        />
      )}
    </>
  );
}
