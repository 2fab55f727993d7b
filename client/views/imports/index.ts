// The spreadsheet imports, shown by the onboarding view.
export { ImportWorkflow } from './workflow/ImportWorkflow';
export type { ImportKind } from './imports.types';
