import { BrowserRouter } from 'react-router';
import { AppRoutes } from './AppRoutes';

/** The application's routes and workspace frames. */
export function App() {
  return (
    <BrowserRouter>
      <AppRoutes />
    </BrowserRouter>
  );
}
