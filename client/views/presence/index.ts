// Pieces of presence control that other areas use.
export { QrDisplayCard } from './QrDisplayCard';
