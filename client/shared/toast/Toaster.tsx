import { Toaster as SonnerToaster } from 'sonner';

/** Success toasts last 3 seconds, error toasts 5 seconds. */
export const SUCCESS_TOAST_MS = 3000;
export const ERROR_TOAST_MS = 5000;

/** Mounted once at the root: toasts at the top centre, at most 500 pixels wide. */
export function Toaster() {
  return (
    <SonnerToaster
      position="top-center"
      richColors={false}
      closeButton={false}
      duration={SUCCESS_TOAST_MS}
      gap={8}
      style={{ width: 'min(500px, calc(100vw - 32px))' }}
      toastOptions={{
        style: { maxWidth: '500px', width: '100%', borderRadius: '10px', fontSize: '14px' },
        classNames: {
          toast: 'font-sans shadow-lg',
          success: 'norbela-toast-success',
          error: 'norbela-toast-error',
          description: 'norbela-toast-description',
        },
      }}
    />
  );
}
