// Pieces of the settings screens that other areas use.
export { payrollSettingsQuery } from './teacher-settings.queries';
export { settingsKeys } from './settings.queries';
