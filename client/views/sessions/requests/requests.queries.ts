import { keepPreviousData, queryOptions, useMutation, useQueryClient, type UseMutationOptions } from '@tanstack/react-query';
import {
  approveRequest,
  createExtraSession,
  createSessionCancellation,
  listExtraSessions,
  listSchoolRequests,
  listSessionCancellations,
  rejectRequest,
  updateExtraSession,
  updateSessionCancellation,
  withdrawRequest,
} from './requests.service';
import type { CancellationInput, ExtraSessionInput, RequestKind, SchoolRequestFilter, TeacherRequest } from './requests.types';

export const SCHOOL_REQUESTS_PAGE_SIZE = 20;

const TEACHER_LIST: Record<RequestKind, string> = { extra: 'extra-sessions', cancellation: 'session-cancellations' };
const SCHOOL_LIST: Record<RequestKind, string> = { extra: 'school-extra-sessions', cancellation: 'school-session-cancellations' };

export const requestKeys = {
  /** The teacher's own requests of one kind. */
  teacher: (kind: RequestKind, membershipId: string) => [TEACHER_LIST[kind], membershipId] as const,
  /** Every direction list of one kind for a school (refreshed after each decision). */
  school: (kind: RequestKind, schoolId: string) => [SCHOOL_LIST[kind], schoolId] as const,
  schoolList: (kind: RequestKind, schoolId: string, filter: SchoolRequestFilter) =>
    [SCHOOL_LIST[kind], schoolId, filter.yearId ?? null, filter.status ?? 'all', filter.page] as const,
};

/** The teacher's requests of one kind, in the server's order (nothing asked without his membership). */
export function teacherRequestsQuery(kind: RequestKind, membershipId: string | undefined) {
  return queryOptions({
    queryKey: requestKeys.teacher(kind, membershipId ?? ''),
    queryFn: async (): Promise<TeacherRequest[]> =>
      (kind === 'extra' ? await listExtraSessions(membershipId!) : await listSessionCancellations(membershipId!)).items ?? [],
    enabled: !!membershipId,
  });
}

/** A page of a school's requests of one kind. */
export function schoolRequestsQuery(kind: RequestKind, schoolId: string, filter: SchoolRequestFilter) {
  return queryOptions({
    queryKey: requestKeys.schoolList(kind, schoolId, filter),
    queryFn: () => listSchoolRequests(kind, schoolId, filter, SCHOOL_REQUESTS_PAGE_SIZE),
    placeholderData: keepPreviousData,
  });
}

type Options<TVars> = Omit<UseMutationOptions<unknown, Error, TVars>, 'mutationFn'>;

/** A write that refreshes one list (by prefix), then calls the caller's `onSuccess`. */
function useRefreshing<TVars>(queryKey: readonly unknown[], mutationFn: (vars: TVars) => Promise<unknown>, options: Options<TVars> = {}) {
  const queryClient = useQueryClient();
  const { onSuccess, ...rest } = options;
  return useMutation<unknown, Error, TVars>({
    ...rest,
    mutationFn,
    onSuccess: async (...args) => {
      await queryClient.invalidateQueries({ queryKey });
      await onSuccess?.(...args);
    },
  });
}

export type SaveVars<TInput> = { requestId?: string; input: TInput };

/** Files a new extra session, or edits the pending one named by `requestId`. */
export function useSaveExtraSession(membershipId: string, options?: Options<SaveVars<ExtraSessionInput>>) {
  return useRefreshing(
    requestKeys.teacher('extra', membershipId),
    ({ requestId, input }: SaveVars<ExtraSessionInput>) => (requestId ? updateExtraSession(requestId, input) : createExtraSession({ ...input, membershipId })),
    options,
  );
}

/** Files a new cancellation, or edits the pending one named by `requestId`. */
export function useSaveCancellation(membershipId: string, options?: Options<SaveVars<CancellationInput>>) {
  return useRefreshing(
    requestKeys.teacher('cancellation', membershipId),
    ({ requestId, input }: SaveVars<CancellationInput>) =>
      requestId ? updateSessionCancellation(requestId, input) : createSessionCancellation({ ...input, membershipId }),
    options,
  );
}

export function useWithdrawRequest(kind: RequestKind, membershipId: string, options?: Options<string>) {
  return useRefreshing(requestKeys.teacher(kind, membershipId), (requestId: string) => withdrawRequest(kind, requestId), options);
}

export type DecisionVars = { requestId: string; approve: boolean; comment: string };

/** Approves (optional comment, left out when empty) or rejects (comment required) a request. */
export function useDecideRequest(kind: RequestKind, schoolId: string, options?: Options<DecisionVars>) {
  return useRefreshing(
    requestKeys.school(kind, schoolId),
    ({ requestId, approve, comment }: DecisionVars) => {
      const text = comment.trim();
      return approve ? approveRequest(kind, requestId, text || undefined) : rejectRequest(kind, requestId, text);
    },
    options,
  );
}
