import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { PersistQueryClientProvider } from '@tanstack/react-query-persist-client';
import { QueryCache, persistOptions, saveCacheWhenPageHides } from '@/core/cache';
import { SessionStore } from '@/core/session/SessionStore';
import { startQueueReplay } from '@/core/offline/sync';
import { Toaster } from '@/shared/toast';
import { UpdatePrompt } from '@/core/update';
import { App } from './App';
import './styles.css';

// Start: the saved cache is restored before any query runs (the provider holds queries until then),
// the stored session is read, and once the cache is back the queue replay is installed and run.
SessionStore.init();
saveCacheWhenPageHides();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <PersistQueryClientProvider client={QueryCache} persistOptions={persistOptions} onSuccess={startQueueReplay} onError={startQueueReplay}>
      <App />
      <Toaster />
      <UpdatePrompt />
    </PersistQueryClientProvider>
  </StrictMode>,
);
