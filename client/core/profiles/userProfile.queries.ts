import { queryOptions, useMutation, useQueryClient, type UseMutationOptions } from '@tanstack/react-query';
import { SessionStore } from '@/core/session';
import { renameQueueOwner } from '@/core/offline';
import { changePassword, getUserProfile, updateUserProfile, type ProfileChanges, type UserProfile } from './userProfile.service';

export const userProfileKeys = {
  all: ['user-profile'] as const,
};

export function userProfileQuery() {
  return queryOptions({ queryKey: userProfileKeys.all, queryFn: getUserProfile });
}

type Options<R, V> = Omit<UseMutationOptions<R, Error, V>, 'mutationFn'>;

/**
 * Saves the profile: the cached profile becomes the answer, and the stored session takes the new names
 * and e-mail (same storage) so the sidebar shows them at once; the offline queue follows a new e-mail.
 */
export function useUpdateUserProfile(options: Options<{ user: UserProfile }, ProfileChanges> = {}) {
  const queryClient = useQueryClient();
  const { onSuccess, ...rest } = options;
  return useMutation<{ user: UserProfile }, Error, ProfileChanges>({
    ...rest,
    mutationFn: updateUserProfile,
    onSuccess: async (answer, changes, ...more) => {
      const user = answer?.user ?? changes;
      queryClient.setQueryData(userProfileKeys.all, user);
      const session = SessionStore.getState().session;
      if (session) {
        const email = user.email ?? changes.email;
        if (session.email && email && session.email !== email) await renameQueueOwner(session.email, email);
        SessionStore.setUser({
          ...session,
          firstname: user.firstname ?? changes.firstname,
          lastname: user.lastname ?? changes.lastname,
          email,
        });
      }
      await onSuccess?.(answer, changes, ...more);
    },
  });
}

export function useChangePassword(options: Options<unknown, { currentPassword: string; newPassword: string }> = {}) {
  return useMutation<unknown, Error, { currentPassword: string; newPassword: string }>({
    ...options,
    mutationFn: ({ currentPassword, newPassword }) => changePassword(currentPassword, newPassword),
  });
}
