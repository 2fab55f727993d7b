/**
 * Real answers of the server, recorded in `answers/*.json` by the server's API tests (which fail when a
 * live answer no longer has the recorded shape; `NORBELA_RECORD_ANSWERS=1` records them again). Unit
 * tests fake their server with these answers, adjusted to what each test shows: `recorded(name, patch)`
 * lays the patch over the recording (the element i of a list in the patch over the recording's element i,
 * or its last) and refuses a result whose shape differs from the recording, so a fake can only hold what
 * the server really answers.
 *
 * Shapes (the same rules as the server's test): objects have the same keys; values the same kind (text,
 * number, true/false, object, list); null matches any kind; each element of a list has the shape of one of
 * the recording's elements.
 */
import membershipRequestAccept from './answers/membership-request-accept.json';
import academicYears from './answers/academic-years.json';
import bankAccounts from './answers/bank-accounts.json';
import classroomGroupCreate from './answers/classroom-group-create.json';
import classroomGroupDelete from './answers/classroom-group-delete.json';
import classroomGroupStudents from './answers/classroom-group-students.json';
import classroomGroupStudentsSave from './answers/classroom-group-students-save.json';
import classroomGroups from './answers/classroom-groups.json';
import dashboardDirector from './answers/dashboard-director.json';
import notificationRead from './answers/notification-read.json';
import notifications from './answers/notifications.json';
import notificationsReadAll from './answers/notifications-read-all.json';
import paymentCreate from './answers/payment-create.json';
import paymentMethods from './answers/payment-methods.json';
import paymentProviderSave from './answers/payment-provider-save.json';
import paymentProviders from './answers/payment-providers.json';
import paymentSummary from './answers/payment-summary.json';
import registerTeacher from './answers/register-teacher.json';
import teacherUpdate from './answers/teacher-update.json';
import teachers from './answers/teachers.json';
import { json } from './fakeServer';

const answers = {
  'academic-years': academicYears,
  'bank-accounts': bankAccounts,
  'classroom-group-create': classroomGroupCreate,
  'classroom-group-delete': classroomGroupDelete,
  'classroom-group-students': classroomGroupStudents,
  'classroom-group-students-save': classroomGroupStudentsSave,
  'classroom-groups': classroomGroups,
  'dashboard-director': dashboardDirector,
  'membership-request-accept': membershipRequestAccept,
  'notification-read': notificationRead,
  notifications,
  'notifications-read-all': notificationsReadAll,
  'payment-create': paymentCreate,
  'payment-methods': paymentMethods,
  'payment-provider-save': paymentProviderSave,
  'payment-providers': paymentProviders,
  'payment-summary': paymentSummary,
  'register-teacher': registerTeacher,
  'teacher-update': teacherUpdate,
  teachers,
};

export type AnswerName = keyof typeof answers;
export type RecordedBody<N extends AnswerName> = (typeof answers)[N]['body'];

/** What a test may change in a recorded answer: any part, any recorded null by any value. */
export type Patch<T> = T extends null
  ? unknown
  : T extends (infer E)[]
    ? Patch<E>[]
    : T extends object
      ? { [K in keyof T]?: Patch<T[K]> | null }
      : T | null;

type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

const isObject = (v: unknown): v is Record<string, Json> => typeof v === 'object' && v !== null && !Array.isArray(v);

function kind(v: unknown): string {
  if (v === null) return 'null';
  if (Array.isArray(v)) return 'list';
  if (typeof v === 'object') return 'object';
  if (typeof v === 'string') return 'text';
  if (typeof v === 'number') return 'number';
  if (typeof v === 'boolean') return 'true/false';
  return typeof v;
}

/** The differences between the shape of `value` and that of `recorded`, one line each. */
export function shapeDifferences(value: unknown, recorded: unknown, path = 'body'): string[] {
  if (value === null || recorded === null) return [];
  if (kind(value) !== kind(recorded)) return [`${path}: ${kind(value)} in the fake, ${kind(recorded)} in the recording`];
  if (isObject(value) && isObject(recorded)) {
    const out: string[] = [];
    for (const key of Object.keys(value)) {
      if (key in recorded) out.push(...shapeDifferences(value[key], recorded[key], `${path}.${key}`));
      else out.push(`${path}.${key}: in the fake, not in the recording`);
    }
    for (const key of Object.keys(recorded)) if (!(key in value)) out.push(`${path}.${key}: in the recording, not in the fake`);
    return out;
  }
  if (Array.isArray(value) && Array.isArray(recorded) && recorded.length > 0)
    return value.flatMap((e, i) =>
      recorded.some((r) => shapeDifferences(e, r).length === 0) ? [] : shapeDifferences(e, recorded[Math.min(i, recorded.length - 1)], `${path}[${i}]`),
    );
  return [];
}

function overlay(base: unknown, patch: unknown): unknown {
  if (patch === undefined) return structuredClone(base);
  if (Array.isArray(patch))
    return patch.map((e, i) => (Array.isArray(base) && base.length > 0 ? overlay(base[Math.min(i, base.length - 1)], e) : structuredClone(e)));
  if (isObject(patch) && isObject(base)) {
    const out: Record<string, unknown> = {};
    for (const key of new Set([...Object.keys(base), ...Object.keys(patch)])) out[key] = overlay(base[key], patch[key]);
    return out;
  }
  return structuredClone(patch);
}

/** The recorded answer `name` with `patch` laid over it; throws when the result is not shaped like the server's answer. */
export function recorded<N extends AnswerName>(name: N, patch?: Patch<RecordedBody<N>>): RecordedBody<N> {
  const answer = answers[name];
  const body = overlay(answer.body, patch);
  const differences = shapeDifferences(body, answer.body);
  if (differences.length > 0) throw new Error(`Réponse « ${name} » (${answer.request}) différente du serveur :\n${differences.join('\n')}`);
  return body as RecordedBody<N>;
}

/** The HTTP answer of a recording (its recorded status), adjusted by `patch`, for `fakeServer`. */
export function recordedReply<N extends AnswerName>(name: N, patch?: Patch<RecordedBody<N>>): Response {
  return json(recorded(name, patch), answers[name].status);
}
