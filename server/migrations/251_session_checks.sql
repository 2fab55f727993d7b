-- The presence checks of a class session at its close, and what each check measured: the distance to
-- the school and the screen whose code was scanned. The start's status is `start_check_status`.
ALTER TABLE class_sessions ADD COLUMN end_check_status TEXT NOT NULL DEFAULT 'not_checked';
ALTER TABLE class_sessions ADD COLUMN start_distance_meters BIGINT;
ALTER TABLE class_sessions ADD COLUMN end_distance_meters BIGINT;
ALTER TABLE class_sessions ADD COLUMN start_qr_display_id BIGINT REFERENCES qr_display_devices (id);
ALTER TABLE class_sessions ADD COLUMN end_qr_display_id BIGINT REFERENCES qr_display_devices (id);
