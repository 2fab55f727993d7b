// The layout and pieces shared by the accounting lists and forms.
export {
  AccountingListLayout,
  AccountingPager,
  ListCard,
  MonthStrip,
  SubmittedSearch,
  SummaryTiles,
  TotalBadges,
  francs,
  plural,
  type AccountingListLayoutProps,
  type AccountingSchool,
  type ListView,
  type MonthTotal,
  type SummaryTile,
} from './AccountingListLayout';
export { AttachmentsPicker, ATTACHMENT_TYPES, type AttachmentsPickerProps } from './AttachmentsPicker';
export { useAttachmentsDraft, FILES_NOT_ATTACHED_TEXT, type SaveOutcome } from './attachments';
export { ReceiptAction, openReceiptPdf } from './ReceiptAction';
export { ChoiceSelect, type ChoiceSelectProps } from './ChoiceSelect';
export { BudgetLineSelect, type BudgetLineSelectProps } from './BudgetLineSelect';
