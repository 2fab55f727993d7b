import { queryOptions } from '@tanstack/react-query';
import { useWrite, type WriteOptions } from '@/core/cache';
import { SessionStore } from '@/core/session';
import { renameQueueOwner } from '@/core/offline';
import { changePassword, getUserProfile, updateUserProfile, type ProfileChanges, type UserProfile } from './userProfile.service';

export const userProfileKeys = {
  all: ['user-profile'] as const,
};

export function userProfileQuery() {
  return queryOptions({ queryKey: userProfileKeys.all, queryFn: getUserProfile });
}

type Options<R, V> = WriteOptions<R, V>;

/**
 * Saves the profile: the cached profile becomes the answer, and the stored session takes the new names
 * and e-mail (same storage) so the sidebar shows them at once; the offline queue follows a new e-mail.
 */
export function useUpdateUserProfile(options?: Options<{ user: UserProfile }, ProfileChanges>) {
  return useWrite(
    {
      mutationFn: updateUserProfile,
      update: async (queryClient, answer, changes) => {
        const user = answer?.user ?? changes;
        queryClient.setQueryData(userProfileKeys.all, user);
        const session = SessionStore.getState().session;
        if (!session) return;
        const email = user.email ?? changes.email;
        if (session.email && email && session.email !== email) await renameQueueOwner(session.email, email);
        SessionStore.setUser({
          ...session,
          firstname: user.firstname ?? changes.firstname,
          lastname: user.lastname ?? changes.lastname,
          email,
        });
      },
    },
    options,
  );
}

export function useChangePassword(options?: Options<unknown, { currentPassword: string; newPassword: string }>) {
  return useWrite({ mutationFn: ({ currentPassword, newPassword }) => changePassword(currentPassword, newPassword) }, options);
}
