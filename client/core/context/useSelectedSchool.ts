import { keepPreviousData, useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useRef, useState } from 'react';
import { isNetworkFailure } from '@/core/api/ApiError';
import { directorDashboardKeys, directorDashboardQuery } from './directorDashboard.queries';
import { adoptDashboardSchool } from './adoption';
import { getSelectedSchoolId, setSchoolId } from './selectedSchool.store';
import { schoolTimeZone } from '@/shared/format';

export interface SelectedSchoolOptions {
  /** The dashboard adopts the answer's school at most once in the view's lifetime. */
  adoptOnce?: boolean;
}

/**
 * The school context of a direction view: starts from the stored selection, loads the director dashboard
 * for it, adopts the answer's school when the stored one is none or unavailable, and switches school on
 * demand (refreshing `director-dashboard`; the caller refreshes its own lists in `onChange`).
 */
export function useSelectedSchool(onChange?: (schoolId: string) => void, options: SelectedSchoolOptions = {}) {
  const queryClient = useQueryClient();
  const [viewSchoolId, setViewSchoolId] = useState<string | null>(() => getSelectedSchoolId());
  const query = useQuery({ ...directorDashboardQuery(viewSchoolId), placeholderData: keepPreviousData });
  const signature = useRef<string | undefined>(undefined);
  const adopted = useRef(false);
  const pendingStore = useRef<string | null>(null);

  const answer = query.data;
  // Dates and "today" follow the clock of the school shown.
  const zone = answer?.hasAccess ? answer.school?.timezone : undefined;
  useEffect(() => {
    if (answer?.hasAccess) schoolTimeZone.set(zone);
  }, [answer?.hasAccess, zone]);

  useEffect(() => {
    if (options.adoptOnce && adopted.current) return;
    const result = adoptDashboardSchool(answer, {
      lastSignature: signature.current,
      storedId: getSelectedSchoolId(),
      viewSchoolId,
    });
    signature.current = result.signature;
    if (!result.adoptId) return;
    adopted.current = true;
    if (options.adoptOnce) pendingStore.current = result.adoptId;
    else setSchoolId(result.adoptId);
    setViewSchoolId(result.adoptId);
  }, [answer, viewSchoolId, options.adoptOnce]);

  // The dashboard stores its adopted school only once its own display has switched to it.
  useEffect(() => {
    if (pendingStore.current && pendingStore.current === viewSchoolId) {
      setSchoolId(pendingStore.current);
      pendingStore.current = null;
    }
  }, [viewSchoolId]);

  const handleSchoolChange = useCallback(
    (id: string) => {
      setSchoolId(id);
      setViewSchoolId(id);
      void queryClient.invalidateQueries({ queryKey: directorDashboardKeys.all });
      onChange?.(id);
    },
    [queryClient, onChange],
  );

  return {
    dashboardData: answer,
    schoolId: answer?.hasAccess ? (answer.school?.id ?? null) : null,
    hasMultipleSchools: (answer?.availableSchools?.length ?? 0) > 1,
    handleSchoolChange,
    viewSchoolId,
    isLoading: query.isLoading,
    isError: query.isError && !answer,
    /** Nothing to show because the server could not be reached (not a refusal). */
    isUnreachable: query.isError && !answer && isNetworkFailure(query.error),
    isFetching: query.isFetching,
  };
}
