export { cn } from './cn';
export { Button, buttonClass, buttonVariants, buttonSizes, type ButtonProps, type ButtonVariant, type ButtonSize } from './Button';
export { Input, Textarea, FieldError, fieldClass } from './Input';
export { Label, type LabelProps } from './Label';
export { Checkbox } from './Checkbox';
export { Card, CardHeader, CardTitle, CardDescription, CardContent, CardFooter } from './Card';
export { Badge, badgeVariants, type BadgeVariant, type BadgeProps } from './Badge';
export { Alert, type AlertProps } from './Alert';
export { Spinner, LoadingBlock, type SpinnerProps } from './Spinner';
export {
  Dialog,
  DialogTrigger,
  DialogClose,
  DialogContent,
  DialogHeader,
  DialogBody,
  DialogFooter,
  DialogTitle,
  DialogDescription,
  useDialogBusy,
  type DialogProps,
  type DialogContentProps,
} from './Dialog';
export { Select, SelectGroup, SelectValue, SelectTrigger, SelectContent, SelectLabel, SelectItem, SelectSeparator } from './Select';
export { Tabs, TabsList, TabsTrigger, TabsContent } from './Tabs';
export {
  DropdownMenu,
  DropdownMenuTrigger,
  DropdownMenuGroup,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuShortcut,
  type DropdownMenuItemProps,
} from './DropdownMenu';
export { Tooltip, TooltipProvider, type TooltipProps } from './Tooltip';
export { InitialsBadge, type InitialsBadgeProps } from './InitialsBadge';
export { Skeleton, Skeletons } from './Skeleton';
export { Switch, SwitchRow } from './Switch';
