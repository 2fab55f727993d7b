import type { ReactNode } from 'react';
import { Check, Smartphone } from 'lucide-react';
import { formatNumber } from '@/shared/format';
import { Badge, cn } from '@/shared/ui';
import type { ImportKind, ImportRow } from '../imports.types';
import { isYesValue, parentContact } from '../importRules';

function Normalized({ row, field }: { row: ImportRow; field: string }) {
  const n = row.normalized?.[field];
  if (!n) return null;
  return (
    <div className="text-xs text-slate-500">
      {n.from} → {n.to}
    </div>
  );
}

const text = (v: unknown) => (typeof v === 'string' ? v : v == null ? '' : String(v));

function Cell({ row, field, children }: { row: ImportRow; field?: string; children: ReactNode }) {
  return (
    <td className="px-3 py-2 align-top">
      {children}
      {field && <Normalized row={row} field={field} />}
    </td>
  );
}

function kindColumns(kind: ImportKind): string[] {
  if (kind === 'students') return ['Nom', 'Prénoms', 'Naissance', 'Classe', 'Parent'];
  if (kind === 'teachers') return ['Nom', 'Prénoms', 'Email', 'IFU', 'Matières', 'Contrat'];
  return ['Classe', 'Scolarité', 'Inscription', 'Tranches'];
}

function KindCells({ kind, row }: { kind: ImportKind; row: ImportRow }) {
  if (kind === 'students') {
    const contact = parentContact(row);
    return (
      <>
        <Cell row={row} field="nom">{text(row.nom)}</Cell>
        <Cell row={row} field="prenoms">{text(row.prenoms)}</Cell>
        <Cell row={row} field="date_naissance">{text(row.date_naissance)}</Cell>
        <Cell row={row} field="classe">{text(row.classe)}</Cell>
        <Cell row={row}>
          {row.hasParent ? (
            <span className="flex items-center gap-1">
              <Check className="size-4 text-emerald-600" aria-hidden />
              {contact}
              {isYesValue(row.parent_smartphone) && <Smartphone aria-label="A un smartphone" role="img" className="size-4 text-slate-600" />}
            </span>
          ) : (
            '—'
          )}
        </Cell>
      </>
    );
  }
  if (kind === 'teachers')
    return (
      <>
        <Cell row={row} field="nom">{text(row.nom)}</Cell>
        <Cell row={row} field="prenoms">{text(row.prenoms)}</Cell>
        <Cell row={row} field="email">{text(row.email)}</Cell>
        <Cell row={row} field="ifu">
          {text(row.ifu) || '—'}
          {text(row.ifu) && isYesValue(row.ifu_commercial) && (
            <Badge variant="muted" className="ml-1">
              Comm.
            </Badge>
          )}
        </Cell>
        <Cell row={row} field="matieres">{text(row.matieres) || '—'}</Cell>
        <Cell row={row} field="type_contrat">{row.hasContract ? text(row.type_contrat).toUpperCase() : '—'}</Cell>
      </>
    );
  const count = Number(row.installmentsCount ?? 0);
  return (
    <>
      <Cell row={row} field="classe">
        {text(row.classroom) || text(row.classe)}
        {Boolean(row.isExisting) && <div className="text-xs text-slate-500">déjà paramétrée</div>}
      </Cell>
      <Cell row={row}>{row.amount == null ? '' : formatNumber(row.amount as number)}</Cell>
      <Cell row={row}>{row.registrationFee == null ? '' : formatNumber(row.registrationFee as number)}</Cell>
      <Cell row={row}>{count > 0 ? <span className="text-orange-600">{count} tranche(s)</span> : '—'}</Cell>
    </>
  );
}

export function PreviewTable({ kind, rows }: { kind: ImportKind; rows: ImportRow[] }) {
  return (
    <div className="max-h-[28rem] overflow-auto rounded-lg border border-slate-200">
      <table className="w-full text-sm">
        <thead className="sticky top-0 bg-slate-50 text-left text-xs text-slate-600">
          <tr>
            <th className="px-3 py-2">Ligne</th>
            {kindColumns(kind).map((c) => (
              <th key={c} className="px-3 py-2">
                {c}
              </th>
            ))}
            <th className="px-3 py-2">Statut</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.line} className={cn('border-t border-slate-100', row.status === 'error' && 'bg-red-50')} data-testid={`import-row-${row.line}`}>
              <td className="px-3 py-2 align-top">{row.line}</td>
              <KindCells kind={kind} row={row} />
              <td className="px-3 py-2 align-top">
                {row.status === 'valid' ? <span className="font-medium text-emerald-700">OK</span> : <span className="text-red-700">{row.messages.join(' ')}</span>}
                {row.warnings.length > 0 && <div className="text-amber-700">{row.warnings.join(' ')}</div>}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

