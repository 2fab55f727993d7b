import { useMemo } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { isNetworkFailure } from '@/core/api';
import { OfflineNotice, OfflineUnavailable, useNetworkStatus } from '@/core/offline';
import { Alert, Badge, Dialog, DialogBody, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '@/shared/ui';
import { ALL, FilterSelect, Pager, Paged, SearchField, errorText, filterParam, useLocalListState } from '@/shared/list';
import { formatNumber } from '@/shared/format';
import { NO_KNOWN_STUDENTS, knownRegistrations, knownStudentsText, searchKnownRegistrations, type KnownRegistration } from './deskOffline';
import { schoolClassroomsQuery } from '@/views/pedagogy';
import { registrationSearchQuery } from './enrolment.queries';
import { levelsOf } from './displayRules';

export interface SelectRegistrationDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  schoolId: string;
  yearId?: string;
  /** The chosen registration: the caller opens the payment dialog for it. */
  onSelect: (registration: KnownRegistration) => void;
}

export function SelectRegistrationDialog(props: SelectRegistrationDialogProps) {
  return (
    <Dialog open={props.open} onOpenChange={props.onOpenChange}>
      <DialogContent size="lg">
        <DialogHeader>
          <DialogTitle>Sélectionner un élève</DialogTitle>
          <DialogDescription>Recherchez par matricule / numéro EducMaster ou par nom, ou filtrez par niveau et classe.</DialogDescription>
        </DialogHeader>
        {/* Mounted only while open: every opening starts with an empty search and filters. */}
        {props.open && <StudentSearch {...props} />}
      </DialogContent>
    </Dialog>
  );
}

const PAGE_SIZE = 10;

function StudentSearch({ schoolId, yearId, onSelect, onOpenChange }: SelectRegistrationDialogProps) {
  const qc = useQueryClient();
  const { isOnline } = useNetworkStatus();
  const list = useLocalListState({ search: '', level: ALL, classroom: ALL });
  const classrooms = useQuery(schoolClassroomsQuery(schoolId, true));
  const levels = useMemo(() => levelsOf(classrooms.data ?? []), [classrooms.data]);
  const level = filterParam(list.filters.level);
  const classroomId = filterParam(list.filters.classroom);
  const shownClassrooms = (classrooms.data ?? []).filter((c) => !level || c.level === level);
  const params = { yearId, level, classroomId, search: list.filters.search || undefined, page: list.page };
  const search = registrationSearchQuery(schoolId, params);
  const results = useQuery({ ...search, enabled: search.enabled === true && isOnline });
  const active = Boolean(list.filters.search.trim() || level || classroomId);
  // Without the server, the search runs among the registrations kept on this device.
  const offline = !isOnline || (results.isError && isNetworkFailure(results.error));
  const known = useMemo(() => (offline && active ? knownRegistrations(qc, schoolId, yearId) : []), [offline, active, qc, schoolId, yearId]);
  const found = offline ? searchKnownRegistrations(known, params) : [];
  // Each row goes to the payment dialog with the time it was received, in case the server goes away meanwhile.
  const items: KnownRegistration[] = offline
    ? found.slice((list.page - 1) * PAGE_SIZE, list.page * PAGE_SIZE)
    : Paged.items(results.data).map((r) => ({ ...r, savedAt: results.dataUpdatedAt }));
  const totalPages = offline ? Math.max(1, Math.ceil(found.length / PAGE_SIZE)) : Paged.totalPages(results.data);
  const savedAt = known.reduce((oldest, r) => Math.min(oldest, r.savedAt), Number.POSITIVE_INFINITY);

  return (
    <DialogBody className="space-y-4">
      <div className="flex flex-wrap gap-2">
        <SearchField autoFocus value={list.filters.search} onChange={(search) => list.setFilters({ search })} placeholder="Matricule, N° EducMaster ou nom..." className="min-w-full" />
        <FilterSelect
          label="Niveau"
          placeholder="Niveau"
          value={list.filters.level}
          onChange={(v) => list.setFilters({ level: v, classroom: ALL })}
          options={[{ value: ALL, label: 'Tous niveaux' }, ...levels]}
        />
        <FilterSelect
          label="Classe"
          placeholder="Classe"
          value={list.filters.classroom}
          onChange={(v) => list.setFilters({ classroom: v })}
          options={[{ value: ALL, label: 'Toutes classes' }, ...shownClassrooms.map((c) => ({ value: c.id, label: c.fullName }))]}
        />
      </div>
      {active && offline && known.length > 0 && <OfflineNotice>{knownStudentsText(known.length, savedAt)}</OfflineNotice>}
      <div className="max-h-96 min-h-40 space-y-2 overflow-y-auto">
        {!active ? (
          <p className="py-10 text-center text-sm text-slate-500">Commencez une recherche ou sélectionnez un filtre pour afficher les élèves.</p>
        ) : offline && known.length === 0 ? (
          <OfflineUnavailable>{NO_KNOWN_STUDENTS}</OfflineUnavailable>
        ) : !offline && results.isLoading ? (
          Array.from({ length: 4 }, (_, i) => <div key={i} data-testid="placeholder-row" className="h-14 animate-pulse rounded-lg bg-slate-100" />)
        ) : !offline && results.isError ? (
          <Alert variant="error">{errorText(results.error, "Une erreur s'est produite")}</Alert>
        ) : items.length === 0 ? (
          <p className="py-10 text-center text-sm text-slate-500">{offline ? 'Aucun élève trouvé parmi ceux enregistrés sur cet appareil.' : 'Aucun élève trouvé.'}</p>
        ) : (
          items.map((r) => (
            <button
              key={r.id}
              type="button"
              onClick={() => {
                onOpenChange(false);
                onSelect(r);
              }}
              className="flex w-full items-center justify-between gap-3 rounded-lg border border-slate-200 px-4 py-3 text-left transition-colors hover:border-brand-600 hover:bg-brand-50"
            >
              <span className="min-w-0">
                <span className="block font-medium text-slate-900">{r.student.fullname}</span>
                <span className="block truncate text-xs text-slate-500">
                  {r.classroom.fullName}
                  {r.student.idNumber ? ` · Mat. ${r.student.idNumber}` : ''}
                  {r.student.educmasterNumber ? ` · EM ${r.student.educmasterNumber}` : ''}
                </span>
              </span>
              {r.remaining > 0 ? <Badge variant="warning">Reste {formatNumber(r.remaining)}</Badge> : <Badge variant="success">Soldé</Badge>}
            </button>
          ))
        )}
      </div>
      {active && <Pager page={list.page} totalPages={totalPages} onPageChange={list.setPage} className="pt-0" />}
    </DialogBody>
  );
}
