import { createContext, forwardRef, useContext, type ComponentPropsWithoutRef, type HTMLAttributes } from 'react';
import { Dialog as DialogPrimitive } from 'radix-ui';
import { X } from 'lucide-react';
import { cn } from './cn';

/** True while the dialog's request runs: the dialog then refuses every way of closing. */
const BusyContext = createContext(false);

export interface DialogProps extends ComponentPropsWithoutRef<typeof DialogPrimitive.Root> {
  busy?: boolean;
}

export function Dialog({ busy = false, onOpenChange, ...props }: DialogProps) {
  const guarded = (open: boolean) => {
    if (!open && busy) return;
    onOpenChange?.(open);
  };
  return (
    <BusyContext.Provider value={busy}>
      <DialogPrimitive.Root onOpenChange={guarded} {...props} />
    </BusyContext.Provider>
  );
}

export const DialogTrigger = DialogPrimitive.Trigger;
export const DialogClose = DialogPrimitive.Close;

const widths = { sm: 'max-w-sm', md: 'max-w-lg', lg: 'max-w-2xl', xl: 'max-w-4xl' } as const;

export interface DialogContentProps extends ComponentPropsWithoutRef<typeof DialogPrimitive.Content> {
  size?: keyof typeof widths;
  hideClose?: boolean;
}

export const DialogContent = forwardRef<HTMLDivElement, DialogContentProps>(function DialogContent(
  { className, children, size = 'md', hideClose = false, onEscapeKeyDown, onPointerDownOutside, onInteractOutside, ...props },
  ref,
) {
  const busy = useContext(BusyContext);
  return (
    <DialogPrimitive.Portal>
      <DialogPrimitive.Overlay className="fixed inset-0 z-50 bg-slate-900/45 backdrop-blur-[2px] data-[state=open]:animate-[fade-in_150ms_ease-out]" />
      <DialogPrimitive.Content
        ref={ref}
        aria-busy={busy || undefined}
        onEscapeKeyDown={(e) => (busy ? e.preventDefault() : onEscapeKeyDown?.(e))}
        onPointerDownOutside={(e) => (busy ? e.preventDefault() : onPointerDownOutside?.(e))}
        onInteractOutside={(e) => (busy ? e.preventDefault() : onInteractOutside?.(e))}
        className={cn(
          'fixed top-1/2 left-1/2 z-50 flex max-h-[90vh] w-[calc(100%-2rem)] -translate-x-1/2 -translate-y-1/2 flex-col',
          'rounded-2xl border border-slate-200 bg-white shadow-2xl focus:outline-none data-[state=open]:animate-[dialog-in_160ms_ease-out]',
          widths[size],
          className,
        )}
        {...props}
      >
        {children}
        {!hideClose && (
          <DialogPrimitive.Close
            disabled={busy}
            className="absolute top-4 right-4 cursor-pointer rounded-md p-1 text-slate-400 transition-colors hover:bg-slate-100 hover:text-slate-700 focus-visible:outline-none focus-visible:ring-4 focus-visible:ring-brand/20 disabled:pointer-events-none disabled:opacity-40"
          >
            <X className="size-4" />
            <span className="sr-only">Fermer</span>
          </DialogPrimitive.Close>
        )}
      </DialogPrimitive.Content>
    </DialogPrimitive.Portal>
  );
});

export function DialogHeader({ className, ...props }: HTMLAttributes<HTMLDivElement>) {
  return <div className={cn('flex flex-col gap-1 px-6 pt-6 pb-4 pr-12', className)} {...props} />;
}

export function DialogBody({ className, ...props }: HTMLAttributes<HTMLDivElement>) {
  return <div className={cn('min-h-0 flex-1 overflow-y-auto px-6 pb-4', className)} {...props} />;
}

export function DialogFooter({ className, ...props }: HTMLAttributes<HTMLDivElement>) {
  return (
    <div
      className={cn('flex flex-col-reverse gap-2 rounded-b-2xl border-t border-slate-100 bg-slate-50/70 px-6 py-4 sm:flex-row sm:justify-end', className)}
      {...props}
    />
  );
}

export const DialogTitle = forwardRef<HTMLHeadingElement, ComponentPropsWithoutRef<typeof DialogPrimitive.Title>>(function DialogTitle(
  { className, ...props },
  ref,
) {
  return <DialogPrimitive.Title ref={ref} className={cn('text-lg font-semibold text-slate-900', className)} {...props} />;
});

export const DialogDescription = forwardRef<HTMLParagraphElement, ComponentPropsWithoutRef<typeof DialogPrimitive.Description>>(
  function DialogDescription({ className, ...props }, ref) {
    return <DialogPrimitive.Description ref={ref} className={cn('text-sm text-slate-500', className)} {...props} />;
  },
);

/** Whether the surrounding dialog has a request running (for buttons that must stay disabled). */
export function useDialogBusy(): boolean {
  return useContext(BusyContext);
}

