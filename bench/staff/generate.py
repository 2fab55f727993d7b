#!/usr/bin/env python3
"""Prints SQL that adds a benchmark school to a seeded database: 40 classes, 200 teachers with their
courses, and 2,000 weekly slots without conflict (50 per class). The demo director is made director of
that school. The same SQL runs on SQLite and PostgreSQL."""
import sys

SCHOOL = 1000
BASE = 100000  # ids of the generated rows, far above the demo data
CLASSES, TEACHERS, DAYS, HOURS = 40, 200, 5, 10
now = 1767225600
year = "(SELECT id FROM academic_years WHERE in_progress = 1)"
course = "(SELECT id FROM courses ORDER BY id LIMIT 1 OFFSET {})"
out = []
w = out.append
w("BEGIN;")
w(f"INSERT INTO schools (id, name, timezone, created_at) VALUES ({SCHOOL}, 'École du banc d''essai', 'Africa/Porto-Novo', {now});")
w(f"INSERT INTO memberships (id, user_id, school_id, status, created_at) VALUES ({BASE - 1}, "
  f"(SELECT id FROM users WHERE email = 'directeur@lauriers.test'), {SCHOOL}, 'active', {now});")
w(f"INSERT INTO membership_roles (membership_id, role) VALUES ({BASE - 1}, 'ROLE_DIRECTOR');")
for c in range(CLASSES):
    cid = BASE + c
    w(f"INSERT INTO classrooms (id, school_id, level, section, name, full_name, sort_key, created_at, updated_at) "
      f"VALUES ({cid}, {SCHOOL}, '6e', 'B{c + 1}', '6e B{c + 1}', '6ème B{c + 1}', '09-B{c + 1:03d}', {now}, {now});")
for t in range(TEACHERS):
    uid = mid = BASE + t
    w(f"INSERT INTO users (id, email, npi, firstname, lastname, phone, created_at) VALUES ({uid}, "
      f"'bench{t}@banc.test', '{9000000000 + t}', 'Prénom{t}', 'Nom{t:03d}', '22901{t:08d}', {now});")
    w(f"INSERT INTO memberships (id, user_id, school_id, status, created_at) VALUES ({mid}, {uid}, {SCHOOL}, 'active', {now});")
    w(f"INSERT INTO membership_roles (membership_id, role) VALUES ({mid}, 'ROLE_TEACHER');")
    w(f"INSERT INTO school_teachers (membership_id, school_id, academic_year_id, created_at) VALUES ({mid}, {SCHOOL}, {year}, {now});")
    for k in range(2):
        w(f"INSERT INTO teacher_courses (membership_id, course_id) VALUES ({mid}, {course.format((t + k * 5) % 10)});")
slot = BASE
for c in range(CLASSES):
    for d in range(1, DAYS + 1):
        for h in range(HOURS):
            teacher = BASE + (c + CLASSES * ((h + d) % 5)) % TEACHERS
            start = (7 + h) * 60
            w(f"INSERT INTO timetable_entries (id, school_id, academic_year_id, classroom_id, course_id, membership_id, "
              f"day_of_week, start_minute, end_minute, created_at) VALUES ({slot}, {SCHOOL}, {year}, {BASE + c}, "
              f"{course.format(h % 10)}, {teacher}, {d}, {start}, {start + 60}, {now});")
            slot += 1
w("COMMIT;")
sys.stdout.write("\n".join(out) + "\n")
