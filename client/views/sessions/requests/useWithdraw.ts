import { toast, toastError } from '@/shared/toast';
import { useWithdrawRequest } from './requests.queries';
import type { RequestKind } from './requests.types';

/** Withdraws a pending request after the system confirmation; the toast says how it went. */
export function useWithdraw(kind: RequestKind, membershipId: string, texts: { done: string; failed: string }) {
  const withdraw = useWithdrawRequest(kind, membershipId);
  return (requestId: string, question: string) => {
    if (!window.confirm(question)) return;
    withdraw.mutate(requestId, {
      onSuccess: () => void toast.success(texts.done),
      onError: (error) => void toastError(error, texts.failed),
    });
  };
}
