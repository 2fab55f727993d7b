import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { renderHook } from '@testing-library/react';
import { useDebouncedSave } from './useDebouncedSave';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

it('saves the last text once typing has paused for 3 seconds', () => {
  const save = vi.fn();
  const { result } = renderHook(() => useDebouncedSave(save, 3000));
  result.current.schedule('Frac');
  vi.advanceTimersByTime(2000);
  result.current.schedule('Fractions');
  vi.advanceTimersByTime(2999);
  expect(save).not.toHaveBeenCalled();
  vi.advanceTimersByTime(1);
  expect(save).toHaveBeenCalledExactlyOnceWith('Fractions');
  vi.advanceTimersByTime(10_000);
  expect(save).toHaveBeenCalledTimes(1);
});

it('saves the text still waiting when the view closes, and nothing once it was cancelled', () => {
  const save = vi.fn();
  const first = renderHook(() => useDebouncedSave(save, 3000));
  first.result.current.schedule('Dernier mot');
  first.unmount();
  expect(save).toHaveBeenCalledExactlyOnceWith('Dernier mot');

  const second = renderHook(() => useDebouncedSave(save, 3000));
  second.result.current.schedule('Annulé');
  second.result.current.cancel();
  second.unmount();
  vi.advanceTimersByTime(5000);
  expect(save).toHaveBeenCalledTimes(1);
});
