export { NNBSP, formatNumber, formatAmount, formatFcfa, parseAmount } from './amount';
export {
  toDate,
  formatDate,
  formatDateTime,
  formatAccountingDate,
  formatLongDate,
  formatDayMonthYear,
  formatTime,
  formatRelative,
  toIsoDate,
  weekdayName,
  type DateInput,
} from './date';
export { initials, displayName } from './initials';
