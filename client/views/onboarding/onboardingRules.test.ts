import { describe, expect, it } from 'vitest';
import type { ClassroomConfig } from '@/views/pedagogy';
import { allowedSteps, bulkToasts, draftLabel, firstStep, isQueuedAnswer, makeDraft, seriesGroups } from './onboardingRules';

const config: ClassroomConfig = {
  levelsByCycle: {},
  cycleLabels: {},
  levelLabels: { '6e': 'Sixième', '2nde': 'Seconde' },
  levels: ['6e', '2nde'],
  levelsRequiringSeries: ['2nde'],
  seriesOptions: [
    { code: 'C', label: 'C', category: 'general', categoryLabel: 'Enseignement général', levels: [] },
    { code: 'F1', label: 'F1', category: 'technique', categoryLabel: 'Enseignement technique', levels: ['2nde'] },
    { code: 'G', label: 'G', category: 'general', categoryLabel: 'Enseignement général', levels: ['1ere'] },
  ],
  seriesInUse: [],
};

describe('onboarding rules', () => {
  it('opens the route\u2019s step when allowed, else the first allowed one', () => {
    expect(allowedSteps(['ROLE_ACCOUNTANT']).map((s) => s.code)).toEqual(['fees']);
    expect(firstStep(['ROLE_ACCOUNTANT'], 'classrooms')).toBe('fees');
    expect(firstStep(['ROLE_SECRETARY'], 'teachers')).toBe('import');
    expect(firstStep(['ROLE_DIRECTOR'], 'teachers')).toBe('teachers');
    expect(allowedSteps(['ROLE_ADMIN']).length).toBe(4);
    expect(firstStep(['ROLE_TEACHER'], 'fees')).toBeUndefined();
  });

  it('checks a draft before it joins the list', () => {
    expect(makeDraft(config, '', '', '')).toBe('Choisissez un niveau');
    expect(makeDraft(config, '2nde', '', 'A')).toBe('La série / filière est requise pour ce niveau');
    expect(makeDraft(config, '6e', 'C', '   ')).toEqual({ level: '6e', series: null, section: null });
    const d = makeDraft(config, '2nde', 'C', ' B ');
    expect(d).toEqual({ level: '2nde', series: 'C', section: 'B' });
    expect(draftLabel(config, d as never)).toBe('Seconde C B');
  });

  it('groups the series of a level by category in order of first occurrence', () => {
    expect(seriesGroups(config, '2nde').map((g) => [g.label, g.options.map((o) => o.code)])).toEqual([
      ['Enseignement général', ['C']],
      ['Enseignement technique', ['F1']],
    ]);
  });

  it('words the answer of a bulk creation, and tells a queued one', () => {
    expect(bulkToasts({ createdCount: 3, skipped: [], errors: [] })).toEqual({ success: '3 classe(s) créée(s)', error: undefined });
    expect(bulkToasts({ createdCount: 1, skipped: ['6e A'], errors: [{}, {}] })).toEqual({ success: '1 classe(s) créée(s), 1 déjà existante(s)', error: '2 classe(s) en erreur' });
    expect(isQueuedAnswer({})).toBe(true);
    expect(isQueuedAnswer({ createdCount: 0 })).toBe(false);
  });
});
