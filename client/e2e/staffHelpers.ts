import { expect, type Locator, type Page } from '@playwright/test';

/** Picks an option of a Radix select found by its accessible name. */
export async function choose(scope: Page | Locator, label: string | RegExp, option: string | RegExp) {
  const page = 'page' in scope ? scope.page() : scope;
  await scope.getByRole('combobox', { name: label }).click();
  await page.getByRole('option', { name: option, exact: typeof option === 'string' }).click();
}

/** A toast with the given text. */
export function toastWith(page: Page, text: string | RegExp) {
  return page.locator('[data-sonner-toast]').filter({ hasText: text });
}

/** Chooses a teacher in the teacher picker of the assignment screen. */
export async function pickTeacher(page: Page, search: string, fullname: string) {
  await page.getByRole('combobox', { name: 'Rechercher un enseignant' }).click();
  await page.getByPlaceholder('Tapez pour rechercher...').last().fill(search);
  await page.getByRole('option', { name: new RegExp(fullname) }).click();
  await expect(page.getByRole('combobox', { name: 'Rechercher un enseignant' })).toContainText(fullname);
}

/** Moves inside the application without reloading it, as the menu links do (the query cache stays live). */
export async function navigateInApp(page: Page, path: string) {
  await page.evaluate((to) => {
    window.history.pushState({}, '', to);
    window.dispatchEvent(new PopStateEvent('popstate'));
  }, path);
  await expect(page).toHaveURL(new RegExp(`${path.replace(/[/]/g, '\\/')}$`));
}
