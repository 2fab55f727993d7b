import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyUpdateEvent, initialProgress, type DownloadProgress } from './progress';
import { UpdatePrompt } from './UpdatePrompt';

type Handler = (args: Record<string, unknown>) => Promise<unknown>;

/** A stand-in for the host's bridge: each command answers through its handler. */
function fakeHost(handlers: Record<string, Handler>) {
  const channels = new Map<number, (message: unknown) => void>();
  let nextChannel = 1;
  const invoke = vi.fn((command: string, args: Record<string, unknown> = {}) =>
    handlers[command] ? handlers[command](args) : Promise.reject(new Error(`commande non autorisée : ${command}`)),
  );
  window.__NORBELA__ = {
    invoke: invoke as never,
    channel: (callback) => {
      const id = nextChannel++;
      channels.set(id, callback);
      return id;
    },
    unchannel: (id) => void channels.delete(id),
  };
  return { invoke, emit: (id: number, message: unknown) => channels.get(id)?.(message), commands: () => invoke.mock.calls.map((c) => c[0]) };
}

/** A promise settled from the test. */
function pending<T = unknown>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const offer = { rid: 4, currentVersion: '0.2.0', version: '0.3.0', date: null, body: 'Notes', rawJson: {} };
const offerText = "Norbela 0.3.0 est disponible. Vous pouvez l'installer maintenant ou continuer à utiliser la version actuelle.";
const failureText = "La mise à jour n'a pas pu être installée. Vérifiez votre connexion, puis réessayez.";

async function startAndWait(ms = 3000) {
  const view = render(<UpdatePrompt />);
  await act(() => vi.advanceTimersByTimeAsync(ms));
  return view;
}

describe('download progress', () => {
  it('follows Started, Progress and Finished with the percentage rule', () => {
    const run = (...events: unknown[]) => events.reduce<DownloadProgress>(applyUpdateEvent, initialProgress).percent;
    const cases: [unknown[], number][] = [
      [[{ event: 'Started', data: { contentLength: 2_000_000 } }, { event: 'Progress', data: { chunkLength: 500_000 } }], 25],
      [[{ event: 'Started', data: { contentLength: 3 } }, { event: 'Progress', data: { chunkLength: 1 } }], 33],
      [[{ event: 'Started', data: { contentLength: 3 } }, { event: 'Progress', data: { chunkLength: 2 } }], 67],
      [[{ event: 'Started', data: { contentLength: 1000 } }, { event: 'Progress', data: { chunkLength: 10 } }, { event: 'Finished' }], 100],
      [[{ event: 'Started', data: {} }, { event: 'Progress', data: { chunkLength: 500 } }], 0],
      [[{ event: 'Started' }, { event: 'Progress', data: { chunkLength: 500 } }, { event: 'Finished' }], 0],
    ];
    for (const [events, percent] of cases) expect(run(...events), JSON.stringify(events)).toBe(percent);
  });
});

describe('UpdatePrompt', () => {
  let consoleError: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    vi.useFakeTimers();
    consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    vi.useRealTimers();
    consoleError.mockRestore();
    delete window.__NORBELA__;
  });

  it('checks once, 3 seconds after the start, and shows the offer with its exact texts', async () => {
    const host = fakeHost({ 'plugin:updater|check': async () => offer, can_self_update: async () => true });
    render(<UpdatePrompt />);
    await act(() => vi.advanceTimersByTimeAsync(2999));
    expect(host.invoke).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.getByText('Nouvelle version disponible')).toBeInTheDocument();
    expect(screen.getByText(offerText)).toBeInTheDocument();
    expect(screen.getByText('↻')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Plus tard' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Mettre à jour' })).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(host.commands()).toEqual(['plugin:updater|check', 'can_self_update']);
  });

  it('shows nothing outside the host, without an update, after a failed check, or when torn down early', async () => {
    await startAndWait();
    expect(screen.queryByTestId('update-prompt')).toBeNull();

    const none = fakeHost({ 'plugin:updater|check': async () => null });
    await startAndWait();
    expect(none.commands()).toEqual(['plugin:updater|check']);
    expect(screen.queryByTestId('update-prompt')).toBeNull();

    fakeHost({ 'plugin:updater|check': async () => Promise.reject(new Error('update endpoint did not respond')) });
    await startAndWait();
    expect(screen.queryByTestId('update-prompt')).toBeNull();
    expect(consoleError).toHaveBeenCalledWith('Erreur lors de la vérification des mises à jour :', expect.any(Error));

    const early = fakeHost({ 'plugin:updater|check': async () => offer });
    const view = render(<UpdatePrompt />);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    view.unmount();
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(early.invoke).not.toHaveBeenCalled();
  });

  it('installs with the progress bar, then restarts', async () => {
    const install = pending();
    const host = fakeHost({
      'plugin:updater|check': async () => offer,
      can_self_update: async () => true,
      'plugin:updater|download_and_install': () => install.promise,
      'plugin:process|restart': () => new Promise(() => {}),
    });
    await startAndWait();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Mettre à jour' })));
    expect(screen.getByText('Mise à jour de Norbela')).toBeInTheDocument();
    expect(screen.getByText('Téléchargement de la version 0.3.0…')).toBeInTheDocument();
    expect(screen.getByText("Ne fermez pas l'application pendant l'installation.")).toBeInTheDocument();
    expect(screen.getByText('0 %')).toBeInTheDocument();
    expect(screen.queryByRole('button')).toBeNull();

    const args = host.invoke.mock.calls.find((c) => c[0] === 'plugin:updater|download_and_install')![1]!;
    expect(args.rid).toBe(4);
    act(() => {
      host.emit(args.onEvent as number, { event: 'Started', data: { contentLength: 2_000_000 } });
      host.emit(args.onEvent as number, { event: 'Progress', data: { chunkLength: 500_000 } });
    });
    expect(screen.getByText('25 %')).toBeInTheDocument();
    expect(screen.getByRole('progressbar')).toHaveAttribute('aria-valuenow', '25');

    await act(async () => install.resolve(null));
    expect(host.commands().at(-1)).toBe('plugin:process|restart');
  });

  it('an unannounced size keeps the bar at 0 % and still restarts', async () => {
    const install = pending();
    const host = fakeHost({
      'plugin:updater|check': async () => offer,
      can_self_update: async () => true,
      'plugin:updater|download_and_install': () => install.promise,
      'plugin:process|restart': () => new Promise(() => {}),
    });
    await startAndWait();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Mettre à jour' })));
    const channel = host.invoke.mock.calls.find((c) => c[0] === 'plugin:updater|download_and_install')![1]!.onEvent as number;
    act(() => {
      host.emit(channel, { event: 'Started', data: {} });
      host.emit(channel, { event: 'Progress', data: { chunkLength: 1000 } });
      host.emit(channel, { event: 'Finished' });
    });
    expect(screen.getByText('0 %')).toBeInTheDocument();
    await act(async () => install.resolve(null));
    expect(host.commands().at(-1)).toBe('plugin:process|restart');
  });

  it('a failed installation goes back to the offer with the red line and Réessayer', async () => {
    let attempts = 0;
    const host = fakeHost({
      'plugin:updater|check': async () => offer,
      can_self_update: async () => Promise.reject(new Error('inconnu')),
      'plugin:updater|download_and_install': async () => {
        attempts += 1;
        throw new Error('signature du paquet invalide');
      },
    });
    await startAndWait();
    expect(consoleError).toHaveBeenCalledWith("Impossible de déterminer le mode d'installation :", expect.any(Error));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Mettre à jour' })));
    expect(screen.getByText(failureText)).toBeInTheDocument();
    expect(consoleError).toHaveBeenCalledWith('Erreur de mise à jour :', expect.any(Error));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Réessayer' })));
    expect(attempts).toBe(2);
    expect(host.commands()).not.toContain('plugin:process|restart');
  });

  it('a failed restart after a good install asks for a restart, never a second installation', async () => {
    let installs = 0;
    const host = fakeHost({
      'plugin:updater|check': async () => offer,
      can_self_update: async () => true,
      'plugin:updater|download_and_install': async () => void (installs += 1),
      'plugin:process|restart': async () => Promise.reject(new Error('redémarrage impossible')),
    });
    await startAndWait();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Mettre à jour' })));
    expect(screen.getByText('Mise à jour installée')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Réessayer' })).toBeNull();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Redémarrer' })));
    expect(installs).toBe(1);
    expect(host.commands().filter((c) => c === 'plugin:process|restart')).toHaveLength(2);
  });

  it('Plus tard hides the panel until the next start', async () => {
    fakeHost({ 'plugin:updater|check': async () => offer, can_self_update: async () => true });
    const first = await startAndWait();
    fireEvent.click(screen.getByRole('button', { name: 'Plus tard' }));
    expect(screen.queryByTestId('update-prompt')).toBeNull();
    first.unmount();
    await startAndWait();
    expect(screen.getByText(offerText)).toBeInTheDocument();
  });

  it('an installation that cannot replace itself offers the download page instead of installing', async () => {
    fakeHost({ 'plugin:updater|check': async () => offer, can_self_update: async () => false });
    await startAndWait();
    expect(screen.getByText(offerText)).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Mettre à jour' })).toBeNull();
    expect(screen.getByRole('link', { name: 'Télécharger la nouvelle version' }).getAttribute('href')).toMatch(/\/telechargements$/);
  });
});
