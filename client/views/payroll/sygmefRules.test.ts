import { describe, expect, it } from 'vitest';
import { paymentTypeOptions, sygmefBody, taxGroupOptions } from './sygmefRules';

describe('standardised invoices', () => {
  it('offers one-letter tax groups, upper-cased, labelled from the table', () => {
    expect(taxGroupOptions({ taxGroups: { a: 0, b: 18, AIB: 5, z: 3 } })).toEqual([
      { value: 'A', label: 'A - Exonéré de TVA (0%)' },
      { value: 'B', label: 'B - TVA 18%' },
      { value: 'Z', label: 'Z (3%)' },
    ]);
    expect(taxGroupOptions({})).toHaveLength(6);
    expect(paymentTypeOptions({}).map((p) => p.type)).toEqual(['ESPECES', 'VIREMENT', 'MOBILEMONEY']);
  });

  it('sends the IFU only while none is stored and a token only when typed', () => {
    expect(sygmefBody({ ifu: '1234567890123', token: '   ' }, true, true)).not.toHaveProperty('ifu');
    expect(sygmefBody({ ifu: '1234567890123', token: '   ' }, true, true)).not.toHaveProperty('sygmefToken');
    expect(sygmefBody({ ifu: '1234567890123', token: ' abc ' }, false, false)).toMatchObject({ ifu: '1234567890123', sygmefToken: 'abc' });
  });
});
