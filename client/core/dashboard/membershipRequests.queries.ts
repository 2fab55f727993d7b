import { useMutation, useQueryClient, type UseMutationOptions } from '@tanstack/react-query';
import { directorDashboardKeys } from '@/core/context';
import { acceptMembershipRequest, refuseMembershipRequest } from './membershipRequests.service';

type Options = Omit<UseMutationOptions<unknown, Error, string>, 'mutationFn'>;

function useDecision(mutationFn: (id: string) => Promise<unknown>, options: Options = {}) {
  const queryClient = useQueryClient();
  const { onSuccess, ...rest } = options;
  return useMutation<unknown, Error, string>({
    ...rest,
    mutationFn,
    onSuccess: async (...args) => {
      await queryClient.invalidateQueries({ queryKey: directorDashboardKeys.all });
      await onSuccess?.(...args);
    },
  });
}

export function useAcceptMembershipRequest(options?: Options) {
  return useDecision(acceptMembershipRequest, options);
}

export function useRefuseMembershipRequest(options?: Options) {
  return useDecision(refuseMembershipRequest, options);
}
