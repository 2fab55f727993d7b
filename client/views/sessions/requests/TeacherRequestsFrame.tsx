import type { ReactNode } from 'react';
import { Plus } from 'lucide-react';
import { Button, Card, CardContent } from '@/shared/ui';

/** The frame of the two teacher request views (the top bar shows their title): the new-request button, then the cards or the empty text. */
export function TeacherRequestsFrame(props: { newLabel: string; onNew: () => void; loading: boolean; empty: string; count: number; children: ReactNode }) {
  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-end gap-3">
        <Button onClick={props.onNew}>
          <Plus aria-hidden className="size-4" />
          {props.newLabel}
        </Button>
      </div>
      {props.loading ? (
        <div className="space-y-3" aria-busy>
          {[0, 1, 2].map((i) => (
            <div key={i} className="h-28 animate-pulse rounded-xl bg-slate-200/60" />
          ))}
        </div>
      ) : props.count === 0 ? (
        <Card>
          <CardContent className="py-10 text-center text-slate-500">{props.empty}</CardContent>
        </Card>
      ) : (
        <div className="space-y-3">{props.children}</div>
      )}
    </div>
  );
}
