import { afterEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeServer } from '@/test/fakeServer';
import { recordedReply } from '@/test/answers';
import { renderScreen } from '@/shared/testing/renderScreen';
import { NotificationsPage } from './NotificationsPage';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() }));
vi.mock('@/shared/toast', () => ({ toast: toasts, toastError: vi.fn() }));

const items = [
  { id: 'n1', type: 'student_payment', title: 'Paiement reçu', message: 'Un paiement a été enregistré.', link: '/inscriptions/4', read: false, createdAt: new Date(Date.now() - 2 * 3600_000).toISOString() },
  { id: 'n2', type: 'unknown_kind', title: 'Information', message: 'Sans lien.', link: null, read: true, createdAt: new Date().toISOString() },
];

afterEach(() => {
  vi.unstubAllGlobals();
  vi.clearAllMocks();
});

describe('NotificationsPage', () => {
  it.each([
    [1, '1 non lue'],
    [3, '3 non lues'],
  ])('shows %i unread as "%s" with the mark-all button', async (count, text) => {
    fakeServer({ 'GET /api/notifications': recordedReply('notifications', { items, unreadCount: count, totalItems: 2 }) });
    renderScreen(<NotificationsPage />, { path: '/notifications' });
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /Tout marquer comme lu/ })).toBeEnabled();
  });

  it('shows the empty state, without badge or button, when there is nothing', async () => {
    fakeServer({ 'GET /api/notifications': recordedReply('notifications', { items: [], unreadCount: 0, totalItems: 0 }) });
    renderScreen(<NotificationsPage />, { path: '/notifications' });
    expect(await screen.findByText('Aucune notification')).toBeInTheDocument();
    expect(screen.getByText("Vous n'avez pas encore de notifications.")).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Tout marquer/ })).toBeNull();
  });

  it('marks one read with the tick without following its link', async () => {
    const server = fakeServer({ 'GET /api/notifications': recordedReply('notifications', { items, unreadCount: 1, totalItems: 2 }), 'PATCH /api/notifications/n1': recordedReply('notification-read') });
    renderScreen(<NotificationsPage />, { path: '/notifications' });
    await userEvent.click(await screen.findByRole('button', { name: 'Marquer comme lu' }));
    await waitFor(() => expect(server.calls('PATCH /api/notifications/n1')).toHaveLength(1));
    await waitFor(() => expect(server.calls('GET /api/notifications')).toHaveLength(2));
    expect(screen.getByTestId('current-path')).toHaveTextContent('/notifications');
  });

  it('opening an unread card marks it read and follows its application path', async () => {
    const server = fakeServer({ 'GET /api/notifications': recordedReply('notifications', { items, unreadCount: 1, totalItems: 2 }), 'PATCH /api/notifications/n1': recordedReply('notification-read') });
    renderScreen(<NotificationsPage />, { path: '/notifications' });
    await userEvent.click(await screen.findByText('Paiement reçu'));
    await waitFor(() => expect(screen.getByTestId('current-path')).toHaveTextContent('/inscriptions/4'));
    expect(server.calls('PATCH /api/notifications/n1')).toHaveLength(1);
  });

  it('does nothing for a read card without a link', async () => {
    const server = fakeServer({ 'GET /api/notifications': recordedReply('notifications', { items, unreadCount: 1, totalItems: 2 }) });
    renderScreen(<NotificationsPage />, { path: '/notifications' });
    await userEvent.click(await screen.findByText('Information'));
    expect(server.seen.filter((r) => r.method !== 'GET')).toHaveLength(0);
    expect(screen.getByTestId('current-path')).toHaveTextContent('/notifications');
  });

  it('marks all read and says so', async () => {
    const server = fakeServer({ 'GET /api/notifications': recordedReply('notifications', { items, unreadCount: 1, totalItems: 2 }), 'POST /api/notifications/read-all': recordedReply('notifications-read-all') });
    renderScreen(<NotificationsPage />, { path: '/notifications' });
    await userEvent.click(await screen.findByRole('button', { name: /Tout marquer comme lu/ }));
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('Toutes les notifications ont été marquées comme lues'));
    expect(server.calls('POST /api/notifications/read-all')).toHaveLength(1);
  });
});
