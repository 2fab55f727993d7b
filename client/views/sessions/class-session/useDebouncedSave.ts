import { useCallback, useEffect, useRef } from 'react';

/**
 * Saves a value once typing has paused for `delay` milliseconds. A value still waiting when the view closes
 * is saved then, so the last words typed are never lost; `cancel` drops it (the close sends its own).
 */
export function useDebouncedSave<T>(save: (value: T) => void, delay: number) {
  const saveRef = useRef(save);
  saveRef.current = save;
  const pending = useRef<{ value: T } | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const cancel = useCallback(() => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    pending.current = null;
  }, []);

  const flush = useCallback(() => {
    const waiting = pending.current;
    cancel();
    if (waiting) saveRef.current(waiting.value);
  }, [cancel]);

  const schedule = useCallback(
    (value: T) => {
      if (timer.current) clearTimeout(timer.current);
      pending.current = { value };
      timer.current = setTimeout(flush, delay);
    },
    [delay, flush],
  );

  useEffect(() => flush, [flush]);
  return { schedule, flush, cancel };
}
