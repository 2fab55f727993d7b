import type { QueryClient } from '@tanstack/react-query';
import { formatDateTime } from '@/shared/format';
import { enrolmentKeys } from './enrolment.keys';
import type { PaymentSummaryFigures, Registration, RegistrationList } from './types';

/** A registration as this device last received it. */
export type KnownRegistration = Registration & { savedAt: number };

/** Text folded as the server folds its search keys: lower case, without accents. */
export function foldSearch(text: string): string {
  return text
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .replace(/œ/g, 'o')
    .replace(/Œ/g, 'o')
    .replace(/æ/g, 'a')
    .replace(/Æ/g, 'a')
    .toLowerCase();
}

/**
 * The registrations of a school's year known on this device: the desk's list of active registrations and
 * every search answer kept, the latest answer winning for each registration. Answers in the server's order.
 */
export function knownRegistrations(qc: QueryClient, schoolId: string, yearId: string | undefined): KnownRegistration[] {
  const byId = new Map<string, KnownRegistration>();
  for (const queryKey of [enrolmentKeys.deskRegistrations(schoolId, yearId), enrolmentKeys.registrationSearchesOf(schoolId, yearId)]) {
    for (const query of qc.getQueryCache().findAll({ queryKey })) {
      const savedAt = query.state.dataUpdatedAt;
      for (const r of (query.state.data as RegistrationList | undefined)?.items ?? []) {
        if (r.status !== 'active') continue;
        const known = byId.get(r.id);
        if (!known || known.savedAt < savedAt) byId.set(r.id, { ...r, savedAt });
      }
    }
  }
  return [...byId.values()].sort((a, b) => foldSearch(a.student.fullname).localeCompare(foldSearch(b.student.fullname)));
}

export interface KnownSearch {
  search?: string;
  level?: string;
  classroomId?: string;
}

/** The server's search among the known registrations: the text in the name, matricule or EducMaster number; level; class. */
export function searchKnownRegistrations<T extends Registration>(items: readonly T[], { search, level, classroomId }: KnownSearch): T[] {
  const text = foldSearch(search?.trim() ?? '');
  return items.filter((r) => {
    if (level && r.classroom.level !== level) return false;
    if (classroomId && r.classroom.id !== classroomId) return false;
    if (!text) return true;
    const key = foldSearch(`${r.student.fullname} ${r.student.idNumber ?? ''} ${r.student.educmasterNumber ?? ''}`);
    return key.includes(text);
  });
}

/** The figures of a registration row, for the payment dialog when its own summary was never saved. */
export function summaryOfRegistration(r: Registration): PaymentSummaryFigures {
  return {
    totalFee: r.fees,
    totalPaid: r.totalPaid,
    remaining: r.remaining,
    progress: r.progress,
    isFullyPaid: r.isFullyPaid ?? (r.fees > 0 && r.remaining <= 0),
    payments: [],
  };
}

/** After a payment the server answered: the kept lists of registrations show the new balance at once. */
export function applyPaymentSummary(qc: QueryClient, registrationId: string, summary: PaymentSummaryFigures): void {
  const update = (answer: RegistrationList | undefined): RegistrationList | undefined => {
    if (!answer?.items?.some((r) => r.id === registrationId)) return answer;
    return {
      ...answer,
      items: answer.items.map((r) =>
        r.id === registrationId
          ? {
              ...r,
              totalPaid: summary.totalPaid ?? r.totalPaid,
              remaining: summary.remaining ?? r.remaining,
              progress: summary.progress ?? r.progress,
              isFullyPaid: summary.isFullyPaid,
            }
          : r,
      ),
    };
  };
  // Each list keeps the time of its own answer: its other rows are no more recent than that.
  for (const queryKey of [enrolmentKeys.deskRegistrationIndex, enrolmentKeys.registrationSearches])
    for (const query of qc.getQueryCache().findAll({ queryKey })) {
      const answer = query.state.data as RegistrationList | undefined;
      const next = update(answer);
      if (next !== answer) qc.setQueryData(query.queryKey, next, { updatedAt: query.state.dataUpdatedAt });
    }
}

export const NO_KNOWN_STUDENTS =
  "La liste des élèves de cette année n'est pas enregistrée sur cet appareil : la recherche sera possible au retour de la connexion.";

/** "Hors-ligne : recherche parmi les 312 élèves enregistrés sur cet appareil (soldes du 05/01/2026 14:30)." */
export function knownStudentsText(count: number, savedAt: number): string {
  const students = count > 1 ? `les ${count} élèves enregistrés` : "l'élève enregistré";
  return `Hors-ligne : recherche parmi ${students} sur cet appareil (soldes du ${formatDateTime(savedAt)}). Ils peuvent avoir changé depuis.`;
}
