import { beforeEach, describe, expect, it } from 'vitest';
import { adoptDashboardSchool } from './adoption';
import { academicYearOptionLabel, defaultAcademicYear } from './academicYears';
import { selectedSchoolStore, setSchoolId, teacherSchoolStore } from './selectedSchool.store';
import type { AcademicYear, DirectorDashboardAnswer } from './types';

const answer = (schoolId: string, available: string[], hasAccess = true): DirectorDashboardAnswer => ({
  hasAccess,
  school: { id: schoolId, name: `École ${schoolId}` },
  availableSchools: available.map((id) => ({ id, name: `École ${id}` })),
});

describe('adoptDashboardSchool', () => {
  it.each([
    ['nothing stored: adopts the answer', answer('1', ['1', '2']), { lastSignature: undefined, storedId: null, viewSchoolId: null }, '1'],
    ['stored school no longer available', answer('1', ['1', '2']), { lastSignature: undefined, storedId: '9', viewSchoolId: '9' }, '1'],
    ['stored school available stays', answer('1', ['1', '2']), { lastSignature: undefined, storedId: '2', viewSchoolId: '2' }, undefined],
    ['view already on that school', answer('1', ['1']), { lastSignature: undefined, storedId: null, viewSchoolId: '1' }, undefined],
    ['same signature checked before', answer('1', ['1', '2']), { lastSignature: '1|1,2', storedId: null, viewSchoolId: null }, undefined],
    ['no access', answer('1', ['1'], false), { lastSignature: undefined, storedId: null, viewSchoolId: null }, undefined],
  ])('%s', (_, a, input, adopted) => {
    expect(adoptDashboardSchool(a, input).adoptId).toBe(adopted);
  });

  it('remembers the signature of an answer with access, and keeps the last one otherwise', () => {
    expect(adoptDashboardSchool(answer('1', ['1', '2']), { lastSignature: undefined, storedId: '2', viewSchoolId: '2' }).signature).toBe('1|1,2');
    expect(adoptDashboardSchool(undefined, { lastSignature: 'x', storedId: null, viewSchoolId: null }).signature).toBe('x');
  });
});

const year = (id: string, start: number, inProgress = false): AcademicYear => ({ id, label: `${start}-${start + 1}`, startYear: start, endYear: start + 1, inProgress });

describe('academic years', () => {
  it.each([
    ['the year in progress', [year('a', 2025), year('b', 2026, true)], 'b'],
    ['the first year when none is in progress', [year('a', 2026), year('b', 2025)], 'a'],
    ['none for an empty list', [], undefined],
  ])('defaults to %s', (_, years, id) => {
    expect(defaultAcademicYear(years)?.id).toBe(id);
  });

  it('labels options with the year in progress marked', () => {
    expect(academicYearOptionLabel(year('a', 2026, true))).toBe('2026-2027 (en cours)');
    expect(academicYearOptionLabel(year('a', 2025))).toBe('2025-2026');
  });
});

describe('school stores', () => {
  beforeEach(() => {
    localStorage.clear();
    selectedSchoolStore.reload();
    teacherSchoolStore.reload();
  });

  it('stores the direction school and removes the key for an empty id', () => {
    setSchoolId('3');
    expect(localStorage.getItem('norbela_selected_school')).toBe('3');
    setSchoolId('');
    expect(localStorage.getItem('norbela_selected_school')).toBeNull();
    expect(selectedSchoolStore.getSelectedSchoolId()).toBeNull();
  });

  it('gives a teacher the first school of the list when his stored one is gone', () => {
    teacherSchoolStore.setSelectedSchoolId('9');
    teacherSchoolStore.setAvailableSchools([{ id: '2', name: 'B' }, { id: '1', name: 'A' }]);
    expect(teacherSchoolStore.getState().selectedSchoolId).toBe('2');
    expect(localStorage.getItem('norbela_teacher_selected_school')).toBe('2');
  });

  it('keeps an available teacher school, and keeps the selection for an empty list', () => {
    teacherSchoolStore.setSelectedSchoolId('1');
    teacherSchoolStore.setAvailableSchools([{ id: '2', name: 'B' }, { id: '1', name: 'A' }]);
    expect(teacherSchoolStore.getState().selectedSchoolId).toBe('1');
    teacherSchoolStore.setAvailableSchools([]);
    expect(teacherSchoolStore.getState()).toEqual({ selectedSchoolId: '1', availableSchools: [] });
  });
});
