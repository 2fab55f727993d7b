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
  schoolToday,
  schoolWallClock,
  weekdayName,
  type DateInput,
  type WallClock,
} from './date';
export { DEFAULT_SCHOOL_TIME_ZONE, schoolTimeZone, useSchoolTimeZone } from './schoolZone';
export { initials, displayName } from './initials';
