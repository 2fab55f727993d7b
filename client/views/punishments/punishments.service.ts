import { apiClient } from '@/core/api';
import { listQuery } from '@/shared/list';
import type { Punishment, PunishmentStatus } from './punishments.types';

const id = encodeURIComponent;
const PLAIN = { contentType: 'application/json', accept: 'application/json' } as const;

export function listPunishments(classroomId: string, membershipId: string): Promise<{ items: Punishment[] }> {
  return apiClient.get(`/api/classrooms/${id(classroomId)}/punishments${listQuery({ membershipId })}`, PLAIN);
}

export function createPunishment(body: Record<string, unknown>): Promise<unknown> {
  return apiClient.post('/api/punishments', body, { ...PLAIN, offlineDescription: 'Nouvelle punition' });
}

export function updatePunishment(punishmentId: string, body: Record<string, unknown>): Promise<unknown> {
  return apiClient.patch(`/api/punishments/${id(punishmentId)}`, body, { ...PLAIN, offlineDescription: "Modification d'une punition" });
}

export function setPunishmentStatus(punishmentId: string, status: PunishmentStatus): Promise<unknown> {
  return apiClient.patch(`/api/punishments/${id(punishmentId)}`, { status }, { ...PLAIN, offlineDescription: "Suivi d'une punition" });
}

export function deletePunishment(punishmentId: string): Promise<unknown> {
  return apiClient.delete(`/api/punishments/${id(punishmentId)}`, { ...PLAIN, offlineDescription: "Suppression d'une punition" });
}
