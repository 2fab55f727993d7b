import { directorDashboardKeys } from '@/core/context';
import { useWrite, type WriteOptions } from '@/core/cache';
import { acceptMembershipRequest, refuseMembershipRequest } from './membershipRequests.service';

type Options = WriteOptions<unknown, string>;

export function useAcceptMembershipRequest(options?: Options) {
  return useWrite({ mutationFn: acceptMembershipRequest, refresh: () => [directorDashboardKeys.all] }, options);
}

export function useRefuseMembershipRequest(options?: Options) {
  return useWrite({ mutationFn: refuseMembershipRequest, refresh: () => [directorDashboardKeys.all] }, options);
}
