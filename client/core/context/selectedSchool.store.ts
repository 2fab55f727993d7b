import { useSyncExternalStore } from 'react';
import type { AvailableSchool } from './types';

type Listener = () => void;

const DIRECTION_KEY = 'norbela_selected_school';
const TEACHER_KEY = 'norbela_teacher_selected_school';

function readKey(key: string): string | null {
  try {
    return localStorage.getItem(key) || null;
  } catch {
    return null;
  }
}

function writeKey(key: string, value: string | null | undefined) {
  try {
    if (value) localStorage.setItem(key, value);
    else localStorage.removeItem(key);
  } catch {
    // Storage refused (private mode, quota): the choice lives for this run only.
  }
}

function createSelectedSchoolStore() {
  let schoolId = readKey(DIRECTION_KEY);
  const listeners = new Set<Listener>();
  return {
    getSelectedSchoolId: () => schoolId,
    /** Stores the id, or removes the key when the id is empty. */
    setSchoolId(id: string | null | undefined) {
      schoolId = id || null;
      writeKey(DIRECTION_KEY, schoolId);
      listeners.forEach((l) => l());
    },
    subscribe(listener: Listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    /** Re-reads the stored value (tests, other windows). */
    reload() {
      schoolId = readKey(DIRECTION_KEY);
      listeners.forEach((l) => l());
    },
  };
}

/** Direction side: the school every direction view works on, kept across restarts. */
export const selectedSchoolStore = createSelectedSchoolStore();
export const getSelectedSchoolId = () => selectedSchoolStore.getSelectedSchoolId();
export const setSchoolId = (id: string | null | undefined) => selectedSchoolStore.setSchoolId(id);

export function useStoredSchoolId(): string | null {
  return useSyncExternalStore(selectedSchoolStore.subscribe, selectedSchoolStore.getSelectedSchoolId);
}

interface TeacherSchoolState {
  selectedSchoolId: string | null;
  availableSchools: AvailableSchool[];
}

function createTeacherSchoolStore() {
  let state: TeacherSchoolState = { selectedSchoolId: readKey(TEACHER_KEY), availableSchools: [] };
  const listeners = new Set<Listener>();
  const publish = (next: TeacherSchoolState) => {
    state = next;
    listeners.forEach((l) => l());
  };
  return {
    getState: () => state,
    setSelectedSchoolId(id: string | null | undefined) {
      writeKey(TEACHER_KEY, id || null);
      publish({ ...state, selectedSchoolId: id || null });
    },
    /** A selection that is not in a non-empty list is replaced by the list's first school. */
    setAvailableSchools(list: AvailableSchool[]) {
      const ids = list.map((s) => s.id);
      if (list.length > 0 && (!state.selectedSchoolId || !ids.includes(state.selectedSchoolId))) {
        writeKey(TEACHER_KEY, list[0].id);
        publish({ selectedSchoolId: list[0].id, availableSchools: list });
      } else {
        publish({ ...state, availableSchools: list });
      }
    },
    subscribe(listener: Listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    reload() {
      publish({ selectedSchoolId: readKey(TEACHER_KEY), availableSchools: [] });
    },
  };
}

/** Teacher side: the teacher workspace's own school, with the list of the teacher's schools in memory. */
export const teacherSchoolStore = createTeacherSchoolStore();

export function useTeacherSchool(): TeacherSchoolState {
  return useSyncExternalStore(teacherSchoolStore.subscribe, teacherSchoolStore.getState);
}
