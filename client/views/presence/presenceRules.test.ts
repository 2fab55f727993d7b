import { describe, expect, it } from 'vitest';
import { activeSessionControlTab, checkBadgeVariant, coordinateToSend, missingPositionWarning, radiusToSend, settingsBody } from './presenceRules';

describe('presence-control rules', () => {
  it.each([
    ['', 250],
    ['   ', 250],
    ['abc', 250],
    ['0', 250],
    ['300', 300],
    ['20', 20],
    ['9999', 9999], // the server refuses it with its message
    ['-40', -40],
  ])('sends the radius %j as %d', (typed, sent) => {
    expect(radiusToSend(typed)).toBe(sent);
  });

  it.each([
    ['', null],
    ['6.503821', 6.503821],
    ['6,5', 6.5],
    ['nord', null],
  ])('sends the coordinate %j as %j', (typed, sent) => {
    expect(coordinateToSend(typed)).toBe(sent);
  });

  it('adds the secret renewal only when asked', () => {
    const form = { geoDetectionEnabled: true, geoRadiusMeters: '', latitude: '6.5', longitude: '', qrEnabled: true, qrRequiredAtClose: false };
    expect(settingsBody(form)).toEqual({
      geoDetectionEnabled: true,
      geoRadiusMeters: 250,
      latitude: 6.5,
      longitude: null,
      qrEnabled: true,
      qrRequiredAtClose: false,
    });
    expect(settingsBody(form, true).regenerateQrSecret).toBe(true);
    expect(missingPositionWarning(form)).toBe(true);
    expect(missingPositionWarning({ ...form, longitude: '2.6' })).toBe(false);
    expect(missingPositionWarning({ ...form, geoDetectionEnabled: false })).toBe(false);
  });

  it.each([
    [null, 'settings'],
    ['', 'settings'],
    ['inconnu', 'settings'],
    ['qr', 'qr'],
    ['devices', 'devices'],
    ['flagged', 'flagged'],
  ])('opens the tab %j as %s', (value, tab) => {
    expect(activeSessionControlTab(value)).toBe(tab);
  });

  it.each([
    ['not_checked', null],
    ['started_by_staff', 'danger'],
    ['out_of_zone', 'danger'],
    ['qr_verified_no_gps', 'danger'],
    ['qr_verified', 'muted'],
    ['in_zone', 'muted'],
  ])('shows the check status %s as %j', (status, variant) => {
    expect(checkBadgeVariant(status)).toBe(variant);
  });
});
