import { useMutation, useQueryClient, type QueryClient, type QueryKey, type UseMutationOptions } from '@tanstack/react-query';

/** What a screen may add to a resource's write: its own success and failure handling, never the request. */
export type WriteOptions<TData, TVars> = Omit<UseMutationOptions<TData, Error, TVars>, 'mutationFn'>;

export interface WriteDefinition<TData, TVars> {
  /** The request, from the resource's service. */
  mutationFn: (vars: TVars) => Promise<TData>;
  /** The keys (prefixes, from the resource's key factories) whose queries are stale once the write succeeded. */
  refresh?: (data: TData, vars: TVars) => readonly QueryKey[];
  /** Cache changes made from the answer itself, before the refresh (an answer that is the new value). */
  update?: (queryClient: QueryClient, data: TData, vars: TVars) => void | Promise<void>;
}

/**
 * A write of a resource: once it succeeded, the answer goes into the cache (`update`), the named keys are
 * refreshed (the queries on screen read again), and only then runs the caller's own `onSuccess`.
 * A write queued offline succeeds with `{}`: the refresh then leaves the saved answers as they are.
 */
export function useWrite<TData = unknown, TVars = void>(definition: WriteDefinition<TData, TVars>, options: WriteOptions<TData, TVars> = {}) {
  const queryClient = useQueryClient();
  const { onSuccess, ...rest } = options;
  return useMutation<TData, Error, TVars>({
    ...rest,
    mutationFn: definition.mutationFn,
    onSuccess: async (data, vars, ...more) => {
      await definition.update?.(queryClient, data, vars);
      const keys = definition.refresh?.(data, vars) ?? [];
      await Promise.all(keys.map((queryKey) => queryClient.invalidateQueries({ queryKey })));
      await onSuccess?.(data, vars, ...more);
    },
  });
}
