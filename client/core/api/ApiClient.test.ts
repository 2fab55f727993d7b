import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { waitFor } from '@testing-library/react';
import { clear as clearDb, createStore } from 'idb-keyval';
import { fakeServer, json, setOnline } from '@/test/fakeServer';
import { OfflineQueue } from '@/core/offline/queue';
import { SessionStore } from '@/core/session/SessionStore';
import { ApiClient, setSessionEndedHandler } from './ApiClient';
import { ApiError, NO_ANSWER_TEXT, isNetworkFailure } from './ApiError';
import { describeWrite } from './description';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn(), dismiss: vi.fn() }));
vi.mock('@/shared/toast', () => ({ toast: toasts }));

const api = new ApiClient();
const sessionEnded = vi.fn();

function signIn(token = 'old-token', refresh = 'refresh-1') {
  SessionStore.setUser({ token, refresh_token: refresh, roles: ['ROLE_DIRECTOR'] }, true);
}

beforeEach(async () => {
  localStorage.clear();
  sessionStorage.clear();
  await clearDb(createStore('keyval-store', 'keyval'));
  setSessionEndedHandler(sessionEnded);
  setOnline(true);
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  vi.clearAllMocks();
});

const authHeader = (token: string) => (req: { headers: Headers }) =>
  req.headers.get('Authorization') === `Bearer ${token}` ? json({ ok: token }) : json({ message: 'Jeton expiré' }, 401);

describe('token renewal', () => {
  it('renews once for two calls that meet 401 together, then repeats both', async () => {
    signIn();
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const server = fakeServer({
      'GET /api/a': authHeader('new-token'),
      'GET /api/b': authHeader('new-token'),
      'POST /api/token/refresh': async () => {
        await gate;
        return json({ token: 'new-token', refresh_token: 'refresh-2' });
      },
    });
    const both = Promise.all([api.get('/api/a'), api.get('/api/b')]);
    await waitFor(() => expect(server.calls('POST /api/token/refresh')).toHaveLength(1));
    release();
    expect(await both).toEqual([{ ok: 'new-token' }, { ok: 'new-token' }]);
    expect(server.calls('POST /api/token/refresh')).toHaveLength(1);
    const refresh = server.calls('POST /api/token/refresh')[0];
    expect(refresh.headers.get('Authorization')).toBeNull();
    expect(JSON.parse(refresh.body!)).toEqual({ refresh_token: 'refresh-1' });
    expect(localStorage.getItem('jwt_token')).toBe('new-token');
    expect(localStorage.getItem('refresh_token')).toBe('refresh-2');
    expect(JSON.parse(localStorage.getItem('auth')!).token).toBe('new-token');
    expect(SessionStore.getState().session?.token).toBe('new-token');
  });

  it('signs out when the repeated call meets 401 again, failing with ApiError 401', async () => {
    signIn();
    const server = fakeServer({
      'GET /api/a': json({ message: 'Jeton expiré' }, 401),
      'POST /api/token/refresh': json({ token: 'new-token' }),
    });
    const error = (await api.get('/api/a').catch((e: unknown) => e)) as ApiError;
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ status: 401, message: 'Jeton expiré' });
    expect(server.calls('POST /api/token/refresh')).toHaveLength(1);
    expect(server.calls('GET /api/a')).toHaveLength(2);
    expect(localStorage.getItem('jwt_token')).toBeNull();
    expect(localStorage.getItem('auth')).toBeNull();
    expect(localStorage.getItem('auth_storage')).toBeNull();
    expect(SessionStore.getState().status).toBe('Guest');
    await waitFor(() => expect(sessionEnded).toHaveBeenCalledTimes(1));
  });

  it('reports a 401 from the sign-in as its own error, without renewal or sign-out', async () => {
    const server = fakeServer({ 'POST /api/login': json({ message: 'Identifiants incorrects.' }, 401) });
    await expect(api.post('/api/login', { username: 'a@b.c', password: 'x' })).rejects.toMatchObject({ status: 401, message: 'Identifiants incorrects.' });
    expect(server.seen).toHaveLength(1);
    expect(sessionEnded).not.toHaveBeenCalled();
  });

  it('fails a non-JSON 401 with status 500 and starts no renewal', async () => {
    signIn();
    const server = fakeServer({ 'GET /api/a': new Response('<html>401</html>', { status: 401, headers: { 'Content-Type': 'text/html' } }) });
    const error = (await api.get('/api/a').catch((e: unknown) => e)) as ApiError;
    expect(error).toBeInstanceOf(ApiError);
    expect(error.status).toBe(500);
    expect(server.calls('POST /api/token/refresh')).toHaveLength(0);
    expect(SessionStore.getState().status).toBe('Authenticated');
  });
});

describe('answers and errors', () => {
  it.each([
    ['only detail', { detail: 'Détail du refus' }, 422, 'Détail du refus'],
    ['error before detail', { error: 'Erreur', detail: 'Détail' }, 400, 'Erreur'],
    ['message first', { message: 'Message', error: 'Erreur' }, 409, 'Message'],
    ['empty object', {}, 403, 'Une erreur est survenue'],
  ])('%s', async (_name, body, status, message) => {
    fakeServer({ 'GET /api/x': json(body, status) });
    await expect(api.get('/api/x')).rejects.toMatchObject({ status, message });
  });

  it('answers a PDF with a charset parameter as a document', async () => {
    fakeServer({ 'GET /api/receipt': new Response('%PDF-1.7', { headers: { 'Content-Type': 'application/pdf; charset=binary' } }) });
    const doc = await api.get<Blob>('/api/receipt');
    expect(doc.type).toContain('application/pdf');
    expect(doc.size).toBe(8);
  });

  it('sends no body with DELETE, and the default headers', async () => {
    signIn('tok');
    const server = fakeServer({ 'DELETE /api/items/1': json({}) });
    await api.delete('/api/items/1', { data: { reason: 'x' } });
    const [req] = server.seen;
    expect(req.body).toBeUndefined();
    expect(req.headers.get('Authorization')).toBe('Bearer tok');
    expect(req.headers.get('Accept')).toBe('application/ld+json');
    expect(req.headers.get('X-Idempotency-Key')).toMatch(/^[0-9a-f-]{36}$/);
  });

  it('applies option headers last and chooses Accept from an empty value', async () => {
    const server = fakeServer({ 'POST /api/x': json({}) });
    await api.post('/api/x', { a: 1 }, { contentType: 'application/json', accept: '', apiKey: 'k', headers: { Accept: 'text/plain' } });
    const [req] = server.seen;
    expect(req.headers.get('Content-Type')).toBe('application/json');
    expect(req.headers.get('apiKey')).toBe('k');
    expect(req.headers.get('Accept')).toBe('text/plain');
    expect(req.body).toBe('{"a":1}');
  });

  it('fails a 2xx answer without a JSON body', async () => {
    fakeServer({ 'DELETE /api/x': new Response(null, { status: 204 }) });
    await expect(api.delete('/api/x')).rejects.toMatchObject({ status: 500 });
  });
});

describe('offline writes', () => {
  it('queues a PATCH made offline and answers {} at once', async () => {
    setOnline(false);
    const server = fakeServer({});
    const answer = await api.patch('/api/students/7', { lastname: 'Koné' });
    expect(answer).toEqual({});
    expect(server.seen).toHaveLength(0);
    expect(toasts.success).toHaveBeenCalledWith('Modification enregistree hors-ligne', expect.objectContaining({ icon: '📥', duration: 2000 }));
    const records = await OfflineQueue.getAll();
    expect(records).toHaveLength(1);
    expect(records[0]).toMatchObject({ endpoint: '/api/students/7', method: 'PATCH', body: { lastname: 'Koné' }, status: 'pending', meta: { description: 'Modification - students/7' } });
    expect(records[0].idempotencyKey).toBe(records[0].id);
  });

  it('fails with 500 when the offline write may not be queued', async () => {
    setOnline(false);
    fakeServer({ 'PATCH /api/students/7': new TypeError('Failed to fetch') });
    await expect(api.patch('/api/students/7', {}, { skipOfflineQueue: true })).rejects.toMatchObject({ status: 500 });
    expect(await OfflineQueue.getCount()).toBe(0);
  });

  it('keeps the key of the first attempt when a write loses the network on the way', async () => {
    const server = fakeServer({ 'POST /api/payments': new TypeError('Failed to fetch') });
    const answer = await api.post('/api/payments', { amount: 5000 }, { offlineDescription: 'Paiement 5 000 FCFA' });
    expect(answer).toEqual({});
    const [record] = await OfflineQueue.getAll();
    expect(record.idempotencyKey).toBe(server.seen[0].headers.get('X-Idempotency-Key'));
    expect(record.meta.description).toBe('Paiement 5 000 FCFA');
    expect(toasts.success).toHaveBeenCalledWith('Connexion perdue. Modification enregistree hors-ligne.', expect.objectContaining({ duration: 3000 }));
  });

  it.each([
    [false, "Connexion perdue pendant l'envoi du fichier. Reessayez une fois la connexion retablie."],
    [true, 'Envoi de fichier impossible hors-ligne. Reessayez une fois la connexion retablie.'],
  ])('refuses a form when offline=%s', async (offline, text) => {
    setOnline(!offline);
    fakeServer({ 'POST /api/uploads': new TypeError('Failed to fetch') });
    const form = new FormData();
    form.append('file', new Blob(['x']), 'a.pdf');
    await expect(api.post('/api/uploads', form)).rejects.toMatchObject({ status: 0, message: text });
    expect(toasts.error).toHaveBeenCalledWith(text);
    expect(await OfflineQueue.getCount()).toBe(0);
  });

  it('fails a read without network with status 500, in French, as a network failure', async () => {
    fakeServer({ 'GET /api/x': new TypeError('Failed to fetch') });
    const error = await api.get('/api/x').catch((e: unknown) => e);
    expect(error).toMatchObject({ status: 500, message: NO_ANSWER_TEXT });
    expect(isNetworkFailure(error)).toBe(true);
    expect(isNetworkFailure(new ApiError('Accès refusé', 403))).toBe(false);
  });

  it.each([
    ['POST', '/api/payments', 'Creation - payments'],
    ['PUT', 'http://localhost:3000/api/fees/2', 'Modification - fees/2'],
    ['DELETE', '/api/registrations/5/payments', 'Suppression - registrations/5/payments'],
  ])('describes %s %s', (method, path, expected) => {
    expect(describeWrite(method, path.replace('http://localhost:3000', location.origin))).toBe(expected);
  });
});
