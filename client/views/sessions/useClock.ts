import { useEffect, useState } from 'react';
import { clockAt, type Clock } from './teacherRules';

/** Now on the school's clock, read again every 30 seconds while the view is shown. */
export function useClock(): Clock {
  const [clock, setClock] = useState(() => clockAt());
  useEffect(() => {
    const timer = setInterval(() => setClock(clockAt()), 30_000);
    return () => clearInterval(timer);
  }, []);
  return clock;
}
