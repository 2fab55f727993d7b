import { keepPreviousData, queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import { attachStudentToParent, createParent, listParents, updateParent, type NewParentBody } from './parents.service';

export const parentKeys = {
  all: ['parents'] as const,
  list: (schoolId: string, search: string, page: number) => ['parents', schoolId, search, page] as const,
};

export const PARENTS_PER_PAGE = 20;

/** The school's parents, read afresh each time the view shows them. */
export function parentsQuery(schoolId: string, search: string, page: number) {
  return queryOptions({
    queryKey: parentKeys.list(schoolId, search, page),
    queryFn: () => listParents(schoolId, { search: search || undefined, page, limit: PARENTS_PER_PAGE }),
    enabled: Boolean(schoolId),
    placeholderData: keepPreviousData,
    staleTime: 0,
    refetchOnMount: 'always' as const,
    meta: { persist: false },
  });
}

type Options<TData, TVars> = WriteOptions<TData, TVars>;

export function useUpdateParent(options?: Options<unknown, { parentId: string; hasSmartphone: boolean | null }>) {
  return useWrite({ mutationFn: ({ parentId, hasSmartphone }) => updateParent(parentId, hasSmartphone), refresh: () => [parentKeys.all] }, options);
}

export function useAttachStudent(schoolId: string, parentId: string, options?: Options<Awaited<ReturnType<typeof attachStudentToParent>>, string>) {
  return useWrite({ mutationFn: (number) => attachStudentToParent(schoolId, parentId, number), refresh: () => [parentKeys.all] }, options);
}

export function useCreateParent(schoolId: string, options?: Options<Awaited<ReturnType<typeof createParent>>, NewParentBody>) {
  return useWrite({ mutationFn: (body) => createParent(schoolId, body), refresh: () => [parentKeys.all] }, options);
}
