export { Toaster, SUCCESS_TOAST_MS, ERROR_TOAST_MS } from './Toaster';
export { toast, toastError, ERROR_TOAST_STYLE } from './toast';
