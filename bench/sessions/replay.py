#!/usr/bin/env python3
"""Replays queued session records through the API, one request at a time as the offline queue sends them,
and times them against payment writes on the same server.

Environment: BENCH_BASE, BENCH_TEACHER (token), BENCH_CASHIER (token), BENCH_REGS (registration ids for
the payments, comma-separated), BENCH_RUN (a run name for the idempotency keys), BENCH_RECORDS (500),
BENCH_TODAY (the school's today, YYYY-MM-DD).

1. 500 payment writes (100 F each, one idempotency key each);
2. 500 session records (POST /api/sessions/sync, one record of 40 students, closed, each with its own
   idempotency key and client id), on the ten slots of the bench class, one occurrence each, going back
   week by week from the last Friday before today;
3. the same 500 requests again with the same keys (a queue that lost the answers): each must be replayed
   by the server (Idempotent-Replayed) with the same session;
4. 100 of them again under new keys (a queue entry sent again after its key was renewed): answered with
   the same session, unchanged.
Prints the figures, then "SESSIONS <ids...>" for the caller's check of the store."""
import datetime
import http.client
import json
import os
import statistics
import sys
import time
import urllib.parse

base = urllib.parse.urlparse(os.environ["BENCH_BASE"])
teacher, cashier = os.environ["BENCH_TEACHER"], os.environ["BENCH_CASHIER"]
regs = os.environ["BENCH_REGS"].split(",")
run = os.environ["BENCH_RUN"]
count = int(os.environ.get("BENCH_RECORDS", "500"))
today = datetime.date.fromisoformat(os.environ["BENCH_TODAY"])
conn = http.client.HTTPConnection(base.hostname, base.port)


def call(method, path, token, body=None, key=None):
    headers = {"Authorization": "Bearer " + token, "Accept": "application/json"}
    if body is not None:
        headers["Content-Type"] = "application/json"
    if key:
        headers["X-Idempotency-Key"] = key
    started = time.perf_counter()
    conn.request(method, path, body=json.dumps(body) if body is not None else None, headers=headers)
    reply = conn.getresponse()
    data = reply.read()
    elapsed = time.perf_counter() - started
    return reply.status, reply.getheader("Idempotent-Replayed"), json.loads(data) if data else None, elapsed


def figures(label, times):
    ms = sorted(t * 1000 for t in times)
    p99 = ms[min(len(ms) - 1, int(len(ms) * 0.99))]
    print(f"{label:<58} {len(ms):>6} {statistics.mean(ms):>9.2f} {statistics.median(ms):>9.2f} {p99:>9.2f}")
    return statistics.mean(ms)


roster = call("GET", "/api/classrooms/200000/students?timetableId=200000", teacher)[2]["items"]
students = [s["id"] for s in roster]
assert len(students) == 40, len(students)
# Occurrences: the ten slots (Monday 200000-200001 ... Friday 200008-200009), week after week back.
friday = today - datetime.timedelta(days=(today.weekday() - 4) % 7 or 7)
records = []
week = 0
while len(records) < count:
    monday = friday - datetime.timedelta(days=4 + 7 * week)
    for slot in range(10):
        if len(records) == count:
            break
        day = monday + datetime.timedelta(days=slot // 2)
        start = 17 + slot % 2
        n = len(records)
        records.append({
            "clientId": f"{run}-record-{n}",
            "timetableId": str(200000 + slot),
            "sessionDate": day.isoformat(),
            "status": "completed",
            "lessonContent": f"Leçon {n} : exercices corrigés en classe.",
            "teacherArrivalTime": f"{day.isoformat()}T{start:02d}:00:00",
            "teacherDepartureTime": f"{day.isoformat()}T{start:02d}:55:00",
            "attendances": [{"studentId": s, "status": ("absent" if (i + n) % 11 == 0 else
                                                         "late" if (i + n) % 7 == 0 else "present"),
                             **({"lateArrivalTime": f"{start:02d}:10"} if (i + n) % 7 == 0 and (i + n) % 11 else {})}
                            for i, s in enumerate(students)],
        })
    week += 1

print(f"{'écriture':<58} {'n':>6} {'moy. ms':>9} {'p50 ms':>9} {'p99 ms':>9}")
pay_times = []
for n in range(count):
    status, _, body, t = call("POST", f"/api/registrations/{regs[n % len(regs)]}/payments", cashier,
                              {"amount": 100, "method": "cash"}, f"{run}-pay-{n}")
    if status != 201:
        sys.exit(f"paiement refusé ({status}) : {body}")
    pay_times.append(t)
pay = figures("POST /api/registrations/{id}/payments", pay_times)

record_times, ids = [], []
for n, r in enumerate(records):
    status, _, body, t = call("POST", "/api/sessions/sync", teacher, {"sessions": [r]}, f"{run}-sync-{n}")
    if status != 200 or body["items"][0]["status"] != "completed":
        sys.exit(f"séance refusée ({status}) : {body}")
    record_times.append(t)
    ids.append(body["items"][0]["id"])
record = figures("POST /api/sessions/sync (1 séance, 40 élèves)", record_times)

replay_times = []
for n, r in enumerate(records):
    status, replayed, body, t = call("POST", "/api/sessions/sync", teacher, {"sessions": [r]}, f"{run}-sync-{n}")
    if status != 200 or replayed != "true" or body["items"][0]["id"] != ids[n]:
        sys.exit(f"rejeu non reconnu ({status}, rejoué : {replayed}) : {body}")
    replay_times.append(t)
figures("même envoi, même clé (réponse rejouée)", replay_times)

again_times = []
for n, r in enumerate(records[:100]):
    status, replayed, body, t = call("POST", "/api/sessions/sync", teacher, {"sessions": [r]}, f"{run}-sync-again-{n}")
    if status != 200 or replayed == "true" or body["items"][0]["id"] != ids[n] or body["items"][0]["status"] != "completed":
        sys.exit(f"renvoi sous une nouvelle clé mal traité ({status}) : {body}")
    again_times.append(t)
figures("même séance, nouvelle clé (répondue inchangée)", again_times)

print(f"rapport séance / paiement (moyennes) : {record / pay:.2f}")
print("SESSIONS " + " ".join(sorted(set(ids), key=int)))
