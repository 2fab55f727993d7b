import { queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import { createPunishment, deletePunishment, listPunishments, setPunishmentStatus, updatePunishment } from './punishments.service';
import type { PunishmentStatus } from './punishments.types';

export const punishmentKeys = {
  list: (classroomId: string, membershipId: string) => ['punishments', classroomId, membershipId] as const,
};

export function punishmentsQuery(classroomId: string, membershipId: string | undefined) {
  return queryOptions({
    queryKey: punishmentKeys.list(classroomId, membershipId ?? ''),
    queryFn: async () => (await listPunishments(classroomId, membershipId!)).items ?? [],
    enabled: Boolean(classroomId && membershipId),
  });
}

export type PunishmentWrite =
  | { kind: 'create'; body: Record<string, unknown> }
  | { kind: 'edit'; punishmentId: string; body: Record<string, unknown> }
  | { kind: 'status'; punishmentId: string; status: PunishmentStatus }
  | { kind: 'delete'; punishmentId: string };

function send(write: PunishmentWrite): Promise<unknown> {
  switch (write.kind) {
    case 'create':
      return createPunishment(write.body);
    case 'edit':
      return updatePunishment(write.punishmentId, write.body);
    case 'status':
      return setPunishmentStatus(write.punishmentId, write.status);
    case 'delete':
      return deletePunishment(write.punishmentId);
  }
}

/** Every change of the class's punishments; the list is read again after each. */
export function usePunishmentWrite(classroomId: string, membershipId: string, options?: WriteOptions<unknown, PunishmentWrite>) {
  return useWrite({ mutationFn: send, refresh: () => [punishmentKeys.list(classroomId, membershipId)] }, options);
}
