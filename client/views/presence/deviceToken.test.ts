import { beforeEach, describe, expect, it } from 'vitest';
import { DEVICE_TOKEN_KEY, deviceToken } from './deviceToken';

const SHAPE = /^[0-9a-f]{64}$/;

describe('device token', () => {
  beforeEach(() => localStorage.clear());

  it('draws a token once and keeps it', () => {
    const first = deviceToken();
    expect(first).toMatch(SHAPE);
    expect(localStorage.getItem(DEVICE_TOKEN_KEY)).toBe(first);
    expect(deviceToken()).toBe(first);
  });

  it.each(['', 'abc', 'A'.repeat(64), 'g'.repeat(64), 'a'.repeat(63), 'a'.repeat(65)])('replaces the malformed value %j', (stored) => {
    localStorage.setItem(DEVICE_TOKEN_KEY, stored);
    const token = deviceToken();
    expect(token).toMatch(SHAPE);
    expect(token).not.toBe(stored);
    expect(localStorage.getItem(DEVICE_TOKEN_KEY)).toBe(token);
  });

  it('keeps a well-formed token', () => {
    localStorage.setItem(DEVICE_TOKEN_KEY, '0123456789abcdef'.repeat(4));
    expect(deviceToken()).toBe('0123456789abcdef'.repeat(4));
  });

  it('has no token without usable storage', () => {
    const refusing = {
      getItem: () => null,
      setItem: () => {
        throw new Error('QuotaExceededError');
      },
    } as unknown as Storage;
    expect(deviceToken(refusing)).toBeNull();
    expect(deviceToken(null)).toBeNull();
  });
});
