import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './styles.css';

function Placeholder() {
  return (
    <main className="flex min-h-screen items-center justify-center bg-slate-50 text-[#003466]">
      <h1 className="text-2xl font-semibold">Norbela</h1>
    </main>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Placeholder />
  </StrictMode>,
);
