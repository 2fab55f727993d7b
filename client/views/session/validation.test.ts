import { describe, expect, it } from 'vitest';
import { isIdentifier, loginSchema, resetSchema } from './validation';

describe('sign-in rules', () => {
  it.each([
    ['0123456789', true],
    ['012345678', false],
    ['01234567890', false],
    ['a@b', false],
    ['a@b.co', true],
    ['a b@c.d', false],
  ])('identifier %s → %s', (value, ok) => {
    expect(isIdentifier(value)).toBe(ok);
  });

  it.each([
    [{ identifier: '', password: 'secret1' }, 'identifier', "L'e-mail ou le NPI est requis"],
    [{ identifier: 'abc', password: 'secret1' }, 'identifier', 'Entrez une adresse e-mail valide ou un NPI (10 chiffres)'],
    [{ identifier: 'a@b.co', password: '' }, 'password', 'Le mot de passe est requis'],
    [{ identifier: 'a@b.co', password: '12345' }, 'password', 'Le mot de passe doit contenir au moins 6 caractères'],
  ])('login form %j', (values, field, message) => {
    const result = loginSchema.safeParse({ ...values, rememberMe: true });
    expect(result.success).toBe(false);
    const issue = result.error!.issues.find((i) => i.path[0] === field);
    expect(issue?.message).toBe(message);
  });

  it.each([
    [{ password: '1234567', confirm: '1234567' }, 'password', 'Le mot de passe doit contenir au moins 8 caractères'],
    [{ password: '12345678', confirm: '' }, 'confirm', 'Confirmez le mot de passe'],
    [{ password: '12345678', confirm: '12345679' }, 'confirm', 'Les mots de passe ne correspondent pas'],
  ])('reset form %j', (values, field, message) => {
    const result = resetSchema.safeParse(values);
    expect(result.success).toBe(false);
    expect(result.error!.issues.find((i) => i.path[0] === field)?.message).toBe(message);
  });
});
