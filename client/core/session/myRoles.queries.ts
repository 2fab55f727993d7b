import { queryOptions } from '@tanstack/react-query';
import { getMyRoles } from './myRoles.service';

/** Never kept on disk: the workspace guards want the server's answer of now. */
export const myRolesKeys = {
  all: ['my-roles'] as const,
};

export function myRolesQuery() {
  return queryOptions({ queryKey: myRolesKeys.all, queryFn: getMyRoles, staleTime: 0, gcTime: 0, retry: false, meta: { persist: false } });
}
