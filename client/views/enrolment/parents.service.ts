import { apiClient } from '@/core/api';
import { listQuery, type PagedAnswer } from '@/shared/list';

export interface ParentChild {
  id: string;
  lastname: string;
  firstname: string;
}

export interface ParentRecord {
  id: string;
  lastname: string;
  firstname: string;
  email: string | null;
  phone: string | null;
  npi: string | null;
  /** null: the school has not recorded it. */
  hasSmartphone: boolean | null;
  type: string | null;
  students: ParentChild[];
  createdAt: string | null;
}

export interface FoundStudent {
  id?: string;
  lastname: string;
  firstname: string;
  idNumber: string | null;
  educmasterNumber: string | null;
  parents: { lastname: string; firstname: string }[];
}

export interface NewParentBody {
  studentNumber: string;
  npiNumber: string;
  parentFirstname: string;
  parentLastname: string;
  parentPhone: string;
  parentEmail?: string;
  parentHasSmartphone: boolean;
}

export function listParents(schoolId: string, params: { search?: string; page?: number; limit?: number }): Promise<PagedAnswer<ParentRecord>> {
  return apiClient.get(`/api/schools/${schoolId}/parents${listQuery({ ...params })}`);
}

export function updateParent(parentId: string, hasSmartphone: boolean | null): Promise<unknown> {
  return apiClient.patch(`/api/parents/${encodeURIComponent(parentId)}`, { hasSmartphone }, { offlineDescription: 'Smartphone du parent' });
}

export function attachStudentToParent(schoolId: string, parentId: string, studentNumber: string): Promise<{ students?: ParentChild[]; message?: string }> {
  return apiClient.post(
    `/api/schools/${schoolId}/parents/${encodeURIComponent(parentId)}/students`,
    { studentNumber },
    { offlineDescription: `Rattachement de l'élève ${studentNumber}` },
  );
}

export function searchStudentByNumber(schoolId: string, number: string): Promise<{ found: boolean; student?: FoundStudent | null }> {
  return apiClient.get(`/api/schools/${schoolId}/students/search?q=${encodeURIComponent(number)}`);
}

export function createParent(schoolId: string, body: NewParentBody): Promise<{ message?: string }> {
  return apiClient.post(`/api/schools/${schoolId}/parents`, body, {
    offlineDescription: `Nouveau parent - ${body.parentLastname} ${body.parentFirstname}`,
  });
}
