import { describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { acceptTypedPage, DataTable, FormDialog, money, PageInputPager, Pager, readListParams, withFilters, withPage, writeListParams, listQuery } from './index';
import { ApiError } from '@/core/api';

const defaults = { search: '', status: '' };

describe('list state', () => {
  it.each([
    ['a new search', { search: 'ab' }, 1],
    ['a new status', { status: 'cancelled' }, 1],
    ['the same values', { search: 'x', status: 'active' }, 3],
  ])('%s on page 3 gives page %i', (_, change, page) => {
    const state = { filters: { search: 'x', status: 'active' }, page: 3 };
    expect(withFilters(state, change).page).toBe(page);
  });

  it.each([
    [0, 1],
    [2, 2],
    [9, 4],
  ])('page %i is kept within 1 and 4 as %i', (asked, page) => {
    expect(withPage({ filters: defaults, page: 2 }, asked, 4).page).toBe(page);
  });

  it('round-trips through address parameters, leaving defaults out and keeping other parameters', () => {
    const params = writeListParams(new URLSearchParams('tab=fees'), { filters: { search: 'Awa', status: '' }, page: 2 }, defaults);
    expect(params.toString()).toBe('tab=fees&search=Awa&page=2');
    expect(readListParams(params, defaults)).toEqual({ filters: { search: 'Awa', status: '' }, page: 2 });
    expect(readListParams(new URLSearchParams('page=abc'), defaults).page).toBe(1);
  });

  it('leaves empty request parameters out', () => {
    expect(listQuery({ yearId: 'y1', status: '', search: undefined, page: 1, level: null })).toBe('?yearId=y1&page=1');
  });
});

describe('cells and pager rules', () => {
  it.each([
    [25000, 'FCFA', '25\u202F000 FCFA'],
    [1250000, 'F', '1\u202F250\u202F000 F'],
    [1000, 'none', '1\u202F000'],
    [null, 'FCFA', '-'],
  ] as const)('money(%s, %s) = %s', (value, currency, text) => {
    expect(money(value, currency)).toBe(text);
  });

  it.each([
    ['2', 3, 2],
    ['0', 3, null],
    ['4', 3, null],
    ['1.5', 3, null],
    ['', 3, null],
  ])('typed page "%s" of %i gives %s', (text, total, page) => {
    expect(acceptTypedPage(text, total)).toBe(page);
  });
});

describe('list pieces', () => {
  it('shows placeholders, then the empty text, then rows', () => {
    const columns = [{ key: 'name', header: 'Nom', cell: (r: { id: string }) => r.id }];
    const { rerender } = render(<DataTable columns={columns} rows={undefined} rowKey={(r) => r.id} loading placeholderRows={5} emptyTitle="Rien" />);
    expect(screen.getAllByTestId('placeholder-row')).toHaveLength(5);
    rerender(<DataTable columns={columns} rows={[]} rowKey={(r) => r.id} emptyTitle="Rien" />);
    expect(screen.getByText('Rien')).toBeInTheDocument();
    rerender(<DataTable columns={columns} rows={[{ id: 'a' }]} rowKey={(r) => r.id} emptyTitle="Rien" />);
    expect(screen.getByText('a')).toBeInTheDocument();
  });

  it('pager bounds its buttons and hides a single page', async () => {
    const onPage = vi.fn();
    const { rerender } = render(<Pager page={1} totalPages={3} onPageChange={onPage} totalItems={45} separator="sur" />);
    expect(screen.getByTestId('pager-text')).toHaveTextContent('Page 1 sur 3 (45 résultats)');
    expect(screen.getByRole('button', { name: /Précédent/ })).toBeDisabled();
    await userEvent.click(screen.getByRole('button', { name: /Suivant/ }));
    expect(onPage).toHaveBeenCalledWith(2);
    rerender(<Pager page={1} totalPages={1} onPageChange={onPage} />);
    expect(screen.queryByRole('navigation')).toBeNull();
  });

  it('page field ignores out-of-range pages on Enter', async () => {
    const onPage = vi.fn();
    render(<PageInputPager page={3} totalPages={3} onPageChange={onPage} />);
    const field = screen.getByLabelText('Numéro de page');
    await userEvent.clear(field);
    await userEvent.type(field, '7{Enter}');
    expect(onPage).not.toHaveBeenCalled();
    await userEvent.clear(field);
    await userEvent.type(field, '1{Enter}');
    expect(onPage).toHaveBeenCalledWith(1);
  });

  it('form dialog shows the server message in an alert and stays open; clears it on the next try', async () => {
    const onOpenChange = vi.fn();
    const onSubmit = vi.fn().mockRejectedValueOnce(new ApiError('Classe introuvable.', 404)).mockResolvedValueOnce(undefined);
    render(
      <FormDialog open onOpenChange={onOpenChange} title="Test" submitLabel="Envoyer" errorFallback="Erreur" onSubmit={onSubmit}>
        <p>corps</p>
      </FormDialog>,
    );
    await userEvent.click(screen.getByRole('button', { name: 'Envoyer' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Classe introuvable.');
    expect(onOpenChange).not.toHaveBeenCalledWith(false);
    await userEvent.click(screen.getByRole('button', { name: 'Envoyer' }));
    await waitFor(() => expect(onOpenChange).toHaveBeenCalledWith(false));
  });
});
