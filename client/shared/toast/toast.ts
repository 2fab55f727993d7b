import { toast as sonner, type ExternalToast } from 'sonner';
import { ERROR_TOAST_MS, SUCCESS_TOAST_MS } from './Toaster';

/** Red error look: light red background, dark red text, thin red border. */
export const ERROR_TOAST_STYLE = {
  background: '#FEE2E2',
  color: '#991B1B',
  border: '1px solid #F87171',
} as const;

const SUCCESS_TOAST_STYLE = { borderColor: '#A7F3D0' } as const;

export const toast = {
  success(message: string, options?: ExternalToast) {
    return sonner.success(message, { duration: SUCCESS_TOAST_MS, style: SUCCESS_TOAST_STYLE, ...options });
  },
  error(message: string, options?: ExternalToast) {
    return sonner.error(message, { duration: ERROR_TOAST_MS, style: ERROR_TOAST_STYLE, ...options });
  },
  info(message: string, options?: ExternalToast) {
    return sonner.info(message, { duration: SUCCESS_TOAST_MS, ...options });
  },
  warning(message: string, options?: ExternalToast) {
    return sonner.warning(message, { duration: ERROR_TOAST_MS, ...options });
  },
  dismiss: sonner.dismiss,
};

/** Shows the error's message (an ApiError carries the server's French text) or the fallback. */
export function toastError(error: unknown, fallback = 'Une erreur est survenue.') {
  const message = error && typeof error === 'object' && 'message' in error && typeof error.message === 'string' && error.message
    ? error.message
    : fallback;
  return toast.error(message);
}
