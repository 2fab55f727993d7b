import { DEMO_ACCOUNTS, expect, loginAs, test } from './fixtures';

// The accountant enters an expense, pays it in two parts (the second with AIB withheld by the school),
// sees it paid with both payments, finds the AIB on its page, then deletes the second payment.
test.describe.configure({ mode: 'serial' });

test('an expense is paid in two parts with AIB, and a payment is deleted', async ({ page }) => {
  await loginAs(page, DEMO_ACCOUNTS.accountant.email);
  await page.goto('/comptabilite-avancee/depenses');
  await expect(page.getByRole('heading', { name: 'Dépenses', exact: true })).toBeVisible();

  await page.getByRole('button', { name: 'Nouvelle dépense' }).click();
  const batch = page.getByRole('dialog', { name: 'Nouvelles dépenses' });
  // One block: the refusal has no "Ligne n" prefix.
  await batch.getByRole('button', { name: 'Enregistrer la dépense' }).click();
  await expect(batch.getByText('le nom du produit ou service est requis', { exact: true })).toBeVisible();
  await batch.getByRole('combobox', { name: 'Fournisseur' }).click();
  await page.getByRole('option', { name: /^Librairie Notre-Dame/ }).click();
  await batch.getByLabel('Produit ou service').fill('Toner photocopieuse E2E');
  await batch.getByLabel('Quantité').fill('2');
  await batch.getByLabel('Prix unitaire').fill('30000');
  await expect(batch.getByTestId('batch-total')).toHaveText(/60\s000\sF/);
  await batch.getByRole('button', { name: 'Enregistrer la dépense' }).click();
  await expect(batch).toBeHidden();

  const row = page.getByRole('row').filter({ hasText: 'Toner photocopieuse E2E' });
  await expect(row.getByText('Impayée')).toBeVisible();

  // First part: 25 000 F from the main cash box.
  await row.getByRole('button', { name: 'Payer' }).click();
  const pay = page.getByRole('dialog', { name: 'Payer la dépense' });
  await expect(pay.getByLabel('Montant payé')).toHaveValue('60000');
  await pay.getByLabel('Montant payé').fill('25000');
  await pay.getByRole('combobox', { name: 'Méthode de paiement (trésorerie)' }).click();
  await page.getByRole('option', { name: '571 - Caisse principale' }).click();
  await pay.getByRole('button', { name: 'Enregistrer le paiement' }).click();
  await expect(pay).toBeHidden();
  await expect(row.getByText('Partielle')).toBeVisible();
  await expect(row.getByText(/Reste 35\s000\sF/)).toBeVisible();

  // Second part: what remains, with AIB withheld by the school at a rate typed the French way.
  await row.getByRole('button', { name: 'Payer' }).click();
  await expect(pay.getByLabel('Montant payé')).toHaveValue('35000');
  await pay.getByRole('combobox', { name: 'Méthode de paiement (trésorerie)' }).click();
  await page.getByRole('option', { name: '521 - Banque' }).click();
  await pay.getByLabel('Référence externe').fill('CHQ-E2E-1');
  await pay.getByRole('checkbox', { name: "AIB prélevée par l'école" }).click();
  await pay.getByLabel('Montant AIB (FCFA)').fill('35001');
  await pay.getByLabel('Taux %').fill('1,5');
  await pay.getByRole('button', { name: 'Enregistrer le paiement' }).click();
  await expect(pay.getByText("L'AIB prélevée par l'école dépasse le paiement")).toBeVisible();
  await pay.getByLabel('Montant AIB (FCFA)').fill('525');
  await pay.getByRole('button', { name: 'Enregistrer le paiement' }).click();
  await expect(pay).toBeHidden();
  await expect(row.getByText('Payée', { exact: true })).toBeVisible();
  await expect(row.getByRole('button', { name: 'Payer' })).toHaveCount(0);
  await expect(row.getByText(/^Reste/)).toHaveCount(0);

  await row.getByRole('button', { name: 'Paiements' }).click();
  const payments = page.getByRole('dialog', { name: 'Paiements de la dépense' });
  await expect(payments.getByRole('listitem')).toHaveCount(2);
  await expect(payments.getByText(/AIB Prélevée par l'école · 525\sF/)).toBeVisible();
  await expect(payments.getByText('Réf. CHQ-E2E-1')).toBeVisible();

  // The AIB page shows the withholding with its rate.
  await page.goto('/comptabilite-avancee/aib');
  const aib = page.getByRole('row').filter({ hasText: 'Toner photocopieuse E2E' });
  await expect(aib.getByText('1,5 %')).toBeVisible();
  await expect(aib.getByText('CHQ-E2E-1')).toBeVisible();

  // Deleting the second payment asks nothing; its AIB goes with it.
  await page.goto('/comptabilite-avancee/depenses');
  await row.getByRole('button', { name: 'Paiements' }).click();
  await payments.getByRole('button', { name: /Supprimer le paiement de 35\s000\sF/ }).click();
  await expect(payments).toBeHidden();
  await expect(row.getByText('Partielle')).toBeVisible();
  await page.goto('/comptabilite-avancee/aib');
  await expect(page.getByRole('row').filter({ hasText: 'Toner photocopieuse E2E' })).toHaveCount(0);
  await expect(page.getByRole('heading', { name: 'AIB', exact: true })).toBeVisible();
});
