import { apiClient } from '@/core/api';
import type { AcademicYear } from './types';

export interface AcademicYearList {
  items: AcademicYear[];
}

/** Every academic year; `query` is an optional query string without its "?". */
export function listAcademicYears(query?: string): Promise<AcademicYearList> {
  return apiClient.get<AcademicYearList>(`/api/academic-years${query ? `?${query}` : ''}`);
}
