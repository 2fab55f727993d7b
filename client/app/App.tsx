// The application's routes and workspace frames are mounted here.
export function App() {
  return (
    <main className="flex min-h-screen items-center justify-center bg-slate-50 text-brand">
      <h1 className="text-2xl font-semibold">Norbela</h1>
    </main>
  );
}
