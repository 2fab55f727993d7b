import type { ContractType, TeacherContract } from './payroll.types';

export interface ContractForm {
  membershipId: string;
  type: ContractType | '';
  startDate: string;
  endDate: string;
  salary: string;
  paidMonths: number[];
  notes: string;
}

export const EMPTY_CONTRACT: ContractForm = { membershipId: '', type: '', startDate: '', endDate: '', salary: '', paidMonths: [], notes: '' };

/** Creation: only the fields that are set; salary and months for a permanent contract only. */
export function creationBody(f: ContractForm): Record<string, unknown> {
  const body: Record<string, unknown> = { membershipId: f.membershipId, type: f.type, startDate: f.startDate };
  if (f.endDate) body.endDate = f.endDate;
  if (f.notes.trim()) body.notes = f.notes.trim();
  if (f.type === 'permanent') {
    if (f.salary !== '') body.salary = Number(f.salary);
    if (f.paidMonths.length > 0) body.paidMonths = f.paidMonths;
  }
  return body;
}

/** Edit: every field, null clearing; another type than permanent clears salary and months. */
export function editBody(f: ContractForm): Record<string, unknown> {
  const permanent = f.type === 'permanent';
  return {
    type: f.type,
    startDate: f.startDate,
    endDate: f.endDate || null,
    salary: permanent && f.salary !== '' ? Number(f.salary) : null,
    paidMonths: permanent && f.paidMonths.length > 0 ? f.paidMonths : null,
    notes: f.notes.trim() || null,
  };
}

export function formOf(c: TeacherContract): ContractForm {
  return {
    membershipId: c.membershipId ?? '',
    type: c.type,
    startDate: c.startDate,
    endDate: c.endDate ?? '',
    salary: c.salary === null ? '' : String(c.salary),
    paidMonths: c.paidMonths ?? [],
    notes: c.notes ?? '',
  };
}

/** The actions a status offers. */
export function contractActions(status: TeacherContract['status']): Array<'edit' | 'activate' | 'delete' | 'terminate'> {
  if (status === 'draft') return ['edit', 'activate', 'delete'];
  if (status === 'active') return ['terminate'];
  return [];
}
