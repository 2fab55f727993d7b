import type { APIRequestContext } from '@playwright/test';
import { DEMO_PASSWORD, expect } from './fixtures';

// API helpers of the summer-course browser tests: what the direction sets up before a screen is walked.
const JSON_HEADERS = { 'Content-Type': 'application/json', Accept: 'application/json' };

export async function signIn(request: APIRequestContext, username: string): Promise<Record<string, string>> {
  const answer = await request.post('/api/login', { data: { username, password: DEMO_PASSWORD }, headers: JSON_HEADERS });
  expect(answer.ok(), await answer.text()).toBe(true);
  return { ...JSON_HEADERS, Authorization: `Bearer ${(await answer.json()).token}` };
}

export async function call(request: APIRequestContext, headers: Record<string, string>, method: string, path: string, data?: unknown, accept: number[] = []) {
  const answer = await request.fetch(path, { method, headers: { ...headers, 'X-Idempotency-Key': crypto.randomUUID() }, data });
  expect(answer.ok() || accept.includes(answer.status()), `${method} ${path}: ${await answer.text()}`).toBe(true);
  return answer.json();
}

/** Today on the school's clock (Porto-Novo): the date, its weekday 1 (Monday) to 7 and the hour. */
export function schoolNow(shiftDays = 0) {
  const at = new Date(Date.now() + shiftDays * 86_400_000);
  const date = new Intl.DateTimeFormat('en-CA', { timeZone: 'Africa/Porto-Novo' }).format(at);
  const parts = new Intl.DateTimeFormat('en-GB', { timeZone: 'Africa/Porto-Novo', weekday: 'short', hour: '2-digit', hourCycle: 'h23' }).formatToParts(at);
  const weekday = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'].indexOf(parts.find((p) => p.type === 'weekday')!.value) + 1;
  return { date, weekday, hour: Number(parts.find((p) => p.type === 'hour')!.value) };
}

