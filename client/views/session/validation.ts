import * as z from 'zod/mini';

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const NPI = /^\d{10}$/;

/** An e-mail address or a national identification number of exactly ten digits. */
export function isIdentifier(value: string): boolean {
  return EMAIL.test(value) || NPI.test(value);
}

// The small build of zod keeps the sign-in screen light.
const identifierField = z
  .string()
  .check(
    z.minLength(1, "L'e-mail ou le NPI est requis"),
    z.refine((v) => v.length === 0 || isIdentifier(v), 'Entrez une adresse e-mail valide ou un NPI (10 chiffres)'),
  );

export const loginSchema = z.object({
  identifier: identifierField,
  password: z
    .string()
    .check(
      z.minLength(1, 'Le mot de passe est requis'),
      z.refine((v) => v.length === 0 || v.length >= 6, 'Le mot de passe doit contenir au moins 6 caractères'),
    ),
  rememberMe: z.boolean(),
});
export type LoginForm = z.infer<typeof loginSchema>;

export const forgotSchema = z.object({ identifier: identifierField });
export type ForgotForm = z.infer<typeof forgotSchema>;

export const resetSchema = z
  .object({
    password: z.string().check(z.minLength(8, 'Le mot de passe doit contenir au moins 8 caractères')),
    confirm: z.string().check(z.minLength(1, 'Confirmez le mot de passe')),
  })
  .check(
    z.refine((v) => v.confirm === '' || v.password === v.confirm, {
      message: 'Les mots de passe ne correspondent pas',
      path: ['confirm'],
    }),
  );
export type ResetForm = z.infer<typeof resetSchema>;
