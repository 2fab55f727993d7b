// What the cash-desk window tests share: calls to the real server, a student ready to pay, and the page
// helpers sent with every script.

/** A JSON call to the server at `serverUrl`, keyed like the interface's writes; throws on a refusal. */
export async function callApi(serverUrl, token, method, path, data) {
  const response = await fetch(`${serverUrl}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', Accept: 'application/json', 'X-Idempotency-Key': crypto.randomUUID(), ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: data === undefined ? undefined : JSON.stringify(data),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${text}`);
  return text ? JSON.parse(text) : {};
}

/**
 * A class of `level` named `section` with the given fees, payment tracking on, and one registered student
 * (as the director, through the API).
 */
export async function prepareStudent(api, password, { level, section, registrationFee, tuitionFee, student }) {
  const { token } = await api(null, 'POST', '/api/login', { username: 'directeur@lauriers.test', password });
  const schoolId = (await api(token, 'GET', '/api/dashboard/director')).school.id;
  const years = (await api(token, 'GET', '/api/academic-years')).items;
  const yearId = (years.find((y) => y.inProgress) ?? years[0]).id;
  const classroom = await api(token, 'POST', `/api/schools/${schoolId}/classrooms`, { level, series: null, section });
  const fees = (await api(token, 'GET', `/api/schools/${schoolId}/classroom-fees?yearId=${yearId}`)).items.map((f) => {
    const mine = f.classroomId === classroom.id;
    const installments = !mine && f.installments?.length ? f.installments : null;
    return {
      classroomId: f.classroomId,
      registrationFee: mine ? registrationFee : (f.registrationFee ?? 0),
      tuitionFee: mine ? tuitionFee : (f.tuitionFee ?? 0),
      installments,
      firstInstallmentMandatory: installments ? f.firstInstallmentMandatory : false,
      firstInstallmentFor: installments && f.firstInstallmentMandatory ? f.firstInstallmentFor : 'all',
    };
  });
  await api(token, 'POST', `/api/schools/${schoolId}/classroom-fees`, { yearId, fees });
  const settings = await api(token, 'GET', `/api/schools/${schoolId}/registration-settings?yearId=${yearId}`);
  const body = { onlineRegistrationEnabled: false, preRegistrationRequired: false, accountingEnabled: true, registrationStartAt: null, registrationEndAt: null };
  if (settings.exists) await api(token, 'PATCH', `/api/registration-settings/${settings.settings.id}`, body);
  else await api(token, 'POST', `/api/schools/${schoolId}/registration-settings`, { yearId, ...body });
  await api(token, 'POST', `/api/schools/${schoolId}/registrations`, { yearId, classroomId: classroom.id, ...student });
}

// Page helpers, sent with every script: React reads typed values through the native setter and an input event.
export const PAGE_HELPERS = `
  const byText = (selector, text) => [...document.querySelectorAll(selector)].find((e) => e.textContent.includes(text));
  const type = (el, value) => {
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, value);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const key = (el, k) => { el.focus(); el.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true })); };
`;
