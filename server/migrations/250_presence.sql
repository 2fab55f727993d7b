-- Presence control: the school's position check and on-site QR code settings, and the screens
-- authorised to show the rotating code. Whether the QR code is required (at start, at close) stays on
-- `schools` (qr_enabled, qr_required_at_close), where the director dashboard reads it.

-- One row per school, made at the first save. Coordinates are millionths of a degree (six decimals,
-- about 0.1 m), null until the position is given. The secret (64 hexadecimal characters) keys the
-- rotating code's HMAC; replacing it invalidates every code shown.
CREATE TABLE session_control_settings (
  school_id BIGINT PRIMARY KEY REFERENCES schools (id),
  geo_detection_enabled INTEGER NOT NULL DEFAULT 0,
  geo_radius_meters INTEGER NOT NULL DEFAULT 250,
  latitude_micro BIGINT,
  longitude_micro BIGINT,
  qr_secret TEXT,
  qr_secret_created_at BIGINT,
  updated_at BIGINT NOT NULL,
  updated_by BIGINT REFERENCES users (id)
);

-- A screen (an installation, known by the SHA-256 of its device token) in one school, bound to the
-- account that asked for its authorisation. status: pending | active | revoked. A school holds at most
-- one pending or active row per token; revoked rows stay as the log of withdrawals, and pairing again
-- makes a new row. Pairing codes are unique among the school's pending rows.
CREATE TABLE qr_display_devices (
  id BIGSERIAL PRIMARY KEY,
  school_id BIGINT NOT NULL REFERENCES schools (id),
  token_hash TEXT NOT NULL,
  user_id BIGINT NOT NULL REFERENCES users (id),
  status TEXT NOT NULL,
  pairing_code TEXT NOT NULL,
  requested_at BIGINT NOT NULL,
  requested_ip TEXT,
  requested_user_agent TEXT,
  label TEXT,
  approved_at BIGINT,
  approved_by BIGINT REFERENCES users (id),
  last_seen_at BIGINT,
  last_seen_ip TEXT,
  revoked_at BIGINT,
  revoked_by BIGINT REFERENCES users (id)
);
CREATE UNIQUE INDEX qr_display_devices_live_key ON qr_display_devices (school_id, token_hash) WHERE status <> 'revoked';
CREATE UNIQUE INDEX qr_display_devices_pairing_key ON qr_display_devices (school_id, pairing_code) WHERE status = 'pending';
CREATE INDEX qr_display_devices_school_idx ON qr_display_devices (school_id, status);
