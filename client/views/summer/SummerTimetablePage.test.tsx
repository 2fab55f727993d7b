import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen } from '@testing-library/react';
import { fakeServer, json } from '@/test/fakeServer';
import { renderScreen } from '@/shared/testing/renderScreen';
import { SummerTimetablePage } from './SummerTimetablePage';

beforeEach(() => {
  localStorage.clear();
  // A Wednesday at 10:30, school time.
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2027-07-07T09:30:00Z'));
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const slot = (id: string, dayOfWeek: number, startTime: string, endTime: string, course: string) => ({
  id,
  dayOfWeek,
  startTime,
  endTime,
  course: { id: `c${id}`, name: course },
  classroom: { id: '9', name: 'CM2', fullName: 'CM2' },
});

function open(answer: unknown) {
  fakeServer({ 'GET /api/teacher/summer-courses': json(answer) });
  renderScreen(<SummerTimetablePage />, { path: '/enseignant/vacances/emploi-du-temps', session: { roles: ['ROLE_TEACHER'] } });
}

describe('SummerTimetablePage', () => {
  it('says so when no summer course is assigned', async () => {
    open({ hasSummerCourses: false, period: null, membership: { id: '4' }, timetable: [] });
    expect(await screen.findByText('Aucun cours de vacances ne vous est attribue pour le moment.')).toBeInTheDocument();
  });

  it("opens on today's slots in start order, the current one marked", async () => {
    open({
      hasSummerCourses: true,
      period: { id: '1', startDate: '2027-07-05', endDate: '2027-08-20' },
      membership: { id: '4' },
      timetable: [slot('2', 3, '11:00', '12:00', 'SVT'), slot('1', 3, '10:00', '11:00', 'Physique-Chimie'), slot('3', 1, '08:00', '10:00', 'SVT')],
    });
    expect(await screen.findByText('Periode : du 05/07/2027 au 20/08/2027')).toBeInTheDocument();
    const items = screen.getAllByRole('listitem');
    expect(items.map((i) => i.getAttribute('data-status'))).toEqual(['ongoing', 'upcoming']);
    expect(items[0]).toHaveTextContent('Physique-Chimie');
    expect(items[0]).toHaveTextContent('En cours');
  });

  it("opens today's coming and current slots on the school's date, not the UTC one", async () => {
    // 00:30 on Wednesday 7 July in Porto-Novo, still Tuesday 6 July in UTC.
    vi.setSystemTime(new Date('2027-07-06T23:30:00Z'));
    open({
      hasSummerCourses: true,
      period: { id: '1', startDate: '2027-07-05', endDate: '2027-08-20' },
      membership: { id: '4' },
      timetable: [slot('1', 3, '00:00', '01:00', 'Physique-Chimie'), slot('2', 3, '08:00', '10:00', 'SVT')],
    });
    const manage = await screen.findByRole('link', { name: 'Gerer' });
    const start = screen.getByRole('link', { name: 'Demarrer' });
    for (const link of [manage, start]) {
      const params = new URL(link.getAttribute('href')!, 'http://x').searchParams;
      expect(params.get('date')).toBe('2027-07-07');
      expect(params.get('summerCourse')).toBe('1');
    }
    expect(new URL(start.getAttribute('href')!, 'http://x').searchParams.get('timetableId')).toBe('2');
  });
});
