// The spreadsheet imports, shown by the onboarding view.
export { ImportWorkflow } from './ImportWorkflow';
export type { ImportKind } from './imports.types';
