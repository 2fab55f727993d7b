#!/usr/bin/env python3
"""Prints SQL that adds the staff benchmark's school (200 teachers, 2,000 weekly slots: bench/staff/generate.py),
then gives every teacher an active hourly contract and every slot a rate, and records the 8,000 completed
class sessions of November 2026 (the 20 school days from the 2nd to the 27th, two slots a day per
teacher). The same SQL runs on SQLite and PostgreSQL."""
import datetime
import pathlib
import subprocess
import sys

SCHOOL, BASE, TEACHERS = 1000, 100000, 200
now = 1767225600
staff = subprocess.run([sys.executable, str(pathlib.Path(__file__).parent.parent / "staff" / "generate.py")],
                       check=True, capture_output=True, text=True).stdout
out = [staff]
w = out.append
w("BEGIN;")
year = "(SELECT id FROM academic_years WHERE in_progress = 1)"
for t in range(TEACHERS):
    w(f"INSERT INTO teacher_contracts (school_id, membership_id, academic_year_id, reference, type, status, start_date, "
      f"end_date, salary, paid_months, notes, termination_reason, created_by, created_at, updated_at) VALUES ({SCHOOL}, "
      f"{BASE + t}, {year}, 'BANC-{t:03d}', 'vacataire', 'active', '2026-09-01', NULL, NULL, NULL, NULL, NULL, NULL, {now}, {now});")
w(f"UPDATE timetable_entries SET hourly_rate = 2000 + (id % 4) * 500 WHERE school_id = {SCHOOL};")
w("CREATE TEMPORARY TABLE bench_days (day TEXT NOT NULL, dow INTEGER NOT NULL);")
day = datetime.date(2026, 11, 2)
while day <= datetime.date(2026, 11, 27):
    if day.isoweekday() <= 5:
        w(f"INSERT INTO bench_days (day, dow) VALUES ('{day.isoformat()}', {day.isoweekday()});")
    day += datetime.timedelta(days=1)
w("INSERT INTO class_sessions (school_id, academic_year_id, timetable_entry_id, membership_id, classroom_id, course_id, "
  "session_date, status, lesson_content, arrival_minute, departure_minute, scheduled_start_minute, scheduled_end_minute, "
  "start_time_locked, start_check_status, started_by, created_at, updated_at, completed_at) "
  "SELECT t.school_id, t.academic_year_id, t.id, t.membership_id, t.classroom_id, t.course_id, d.day, 'completed', "
  "'Leçon du jour', t.start_minute, t.end_minute, t.start_minute, t.end_minute, 0, 'not_checked', NULL, "
  f"{now}, {now}, {now} FROM timetable_entries t JOIN bench_days d ON d.dow = t.day_of_week WHERE t.school_id = {SCHOOL};")
w("COMMIT;")
sys.stdout.write("\n".join(out) + "\n")
