#!/usr/bin/env python3
"""Simulated users of one school for a fixed time, each sending its next request as soon as the last one is
answered (see README.md). Uses the benchmarks' HTTP client (scale-out/probe.py).

Environment: BENCH_BASES (server URLs, comma-separated: users are spread over them), BENCH_CASHIER,
BENCH_TEACHER, BENCH_DIRECTOR (tokens), BENCH_SCHOOL (school id), BENCH_REGS (registration ids for the
payments), BENCH_SLOTS ("id:weekday" of the teacher's bench slots), BENCH_STUDENTS (the slots' roll call),
BENCH_TODAY (the school's today), BENCH_RUN (a name for the keys and the payer), BENCH_SECONDS (60),
BENCH_USERS (64: a quarter cashiers, half teachers, a quarter direction), BENCH_PROCESSES (4).

Prints one JSON object: per kind the answers by status and the latencies' figures, the writes answered
(payments and their sum, sessions started, roll calls taken, sessions closed) and a few unexpected answers."""
import datetime
import json
import multiprocessing
import os
import random
import sys
import threading
import time
from collections import Counter, defaultdict

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scale-out"))
from probe import Client  # noqa: E402

ENV = os.environ
BASES = ENV["BENCH_BASES"].split(",")
SCHOOL = ENV["BENCH_SCHOOL"]
RUN = ENV["BENCH_RUN"]
SECONDS = float(ENV.get("BENCH_SECONDS", "60"))
USERS = int(ENV.get("BENCH_USERS", "64"))
PROCESSES = int(ENV.get("BENCH_PROCESSES", "4"))
REGS = ENV["BENCH_REGS"].split(",")
STUDENTS = ENV["BENCH_STUDENTS"].split(",")
PAYMENT = 100  # francs: the bench raises the fees far above what a run pays

# What each kind must answer; anything else is an error.
EXPECTED = {"paiement": 201, "démarrage de séance": 201, "appel": 200, "fin de séance": 200,
            "liste des inscriptions": 200, "liste des paiements": 200, "suivi des séances": 200, "vue comptable": 200}


def occurrences():
    """Every (slot, date) of the bench slots from 1 September to yesterday, in a fixed shuffled order."""
    today = datetime.date.fromisoformat(ENV["BENCH_TODAY"])
    start = datetime.date(today.year if today.month >= 9 else today.year - 1, 9, 1)
    slots = [tuple(int(x) for x in s.split(":")) for s in ENV["BENCH_SLOTS"].split(",")]
    out = []
    day = start
    while day < today:
        for slot, weekday in slots:
            if day.isoweekday() == weekday:
                out.append((slot, day.isoformat()))
        day += datetime.timedelta(days=1)
    random.Random(7).shuffle(out)
    return out


def roles():
    """The role of each user: a quarter cashiers, half teachers, a quarter direction."""
    cashiers, teachers = USERS // 4, USERS // 2
    return ["cashier"] * cashiers + ["teacher"] * teachers + ["direction"] * (USERS - cashiers - teachers)


class Recorder:
    def __init__(self):
        self.lock = threading.Lock()
        self.times = defaultdict(list)
        self.statuses = defaultdict(Counter)
        self.samples = []
        self.written = Counter()

    def call(self, client, kind, method, path, body=None, key=None):
        started = time.perf_counter()
        status, _, data = client.request(method, path, body, key)
        elapsed = (time.perf_counter() - started) * 1000
        with self.lock:
            self.times[kind].append(elapsed)
            self.statuses[kind][status] += 1
            if status != EXPECTED[kind] and len(self.samples) < 20:
                self.samples.append("%s %s %d %s" % (kind, path, status, data[:200].decode("utf-8", "replace")))
        return status


def cashier(rec, client, user, stop):
    rng = random.Random(user)
    i = 0
    while time.perf_counter() < stop:
        i += 1
        reg = rng.choice(REGS)
        status = rec.call(client, "paiement", "POST", "/api/registrations/%s/payments" % reg,
                          {"amount": PAYMENT, "method": "cash", "payer": "Charge " + RUN},
                          "%s-pay-%d-%d" % (RUN, user, i))
        if status == 201:
            with rec.lock:
                rec.written["payments"] += 1
                rec.written["paid"] += PAYMENT


def teacher(rec, client, user, stop, mine):
    marks = [{"studentId": str(s), "status": "absent" if k % 5 == 0 else "present"} for k, s in enumerate(STUDENTS)]
    for slot, date in mine:
        if time.perf_counter() >= stop:
            return
        key = "%s-%d-%s" % (RUN, slot, date)
        status = rec.call(client, "démarrage de séance", "POST", "/api/sessions/start",
                          {"timetableId": str(slot), "sessionDate": date}, key + "-start")
        if status != 201:
            continue
        with rec.lock:
            rec.written["started"] += 1
        session = json.loads(client.last)["id"]
        if time.perf_counter() >= stop:
            return
        if rec.call(client, "appel", "PATCH", "/api/sessions/%s/attendances" % session, {"attendances": marks},
                    key + "-roll") != 200:
            continue
        with rec.lock:
            rec.written["rolls"] += 1
        if time.perf_counter() >= stop:
            return
        if rec.call(client, "fin de séance", "PATCH", "/api/sessions/%s" % session,
                    {"lessonContent": "Leçon sous charge", "teacherArrivalTime": "06:00",
                     "teacherDepartureTime": "23:00", "status": "completed"}, key + "-close") == 200:
            with rec.lock:
                rec.written["closed"] += 1


def direction(rec, client, user, stop):
    today = ENV["BENCH_TODAY"]
    reads = [("liste des inscriptions", "/api/schools/%s/registrations?limit=20&page=%%d" % SCHOOL),
             ("liste des paiements", "/api/schools/%s/payments?limit=20&page=%%d" % SCHOOL),
             ("suivi des séances", "/api/schools/%s/sessions?from=%s&to=%s" % (SCHOOL, today, today)),
             ("vue comptable", "/api/schools/%s/accounting-stats" % SCHOOL)]
    i = user
    while time.perf_counter() < stop:
        kind, path = reads[i % len(reads)]
        if "%d" in path:
            path = path % (1 + (i // len(reads)) % 5)
        rec.call(client, kind, "GET", path)
        i += 1


class KeptClient(Client):
    """The benchmarks' client, keeping the last answer's body (a started session's id)."""

    def request(self, method, path, body=None, key=None):
        status, retry_after, data = super().request(method, path, body, key)
        self.last = data
        return status, retry_after, data


def process(index, users, queue):
    rec = Recorder()
    tokens = {"cashier": ENV["BENCH_CASHIER"], "teacher": ENV["BENCH_TEACHER"], "direction": ENV["BENCH_DIRECTOR"]}
    everyone = roles()
    teachers = [u for u, r in enumerate(everyone) if r == "teacher"]
    occ = occurrences()
    stop = float(ENV["BENCH_STOP"])
    threads = []
    for user in users:
        role = everyone[user]
        client = KeptClient(BASES[user % len(BASES)], tokens[role])
        if role == "cashier":
            args = (rec, client, user, stop)
            target = cashier
        elif role == "teacher":
            # Each teacher holds his own share of the occurrences.
            args = (rec, client, user, stop, occ[teachers.index(user)::len(teachers)])
            target = teacher
        else:
            args = (rec, client, user, stop)
            target = direction
        threads.append(threading.Thread(target=target, args=args))
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    queue.put({"times": dict(rec.times), "statuses": {k: dict(v) for k, v in rec.statuses.items()},
               "samples": rec.samples, "written": dict(rec.written)})


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))] if values else 0.0


def main():
    ENV["BENCH_STOP"] = str(time.perf_counter() + SECONDS + 1)  # same clock in the forked processes
    queue = multiprocessing.Queue()
    users = list(range(USERS))
    procs = [multiprocessing.Process(target=process, args=(k, users[k::PROCESSES], queue)) for k in range(PROCESSES)]
    for p in procs:
        p.start()
    results = [queue.get() for _ in procs]
    for p in procs:
        p.join()
    times, statuses, written, samples = defaultdict(list), defaultdict(Counter), Counter(), []
    for r in results:
        for k, v in r["times"].items():
            times[k] += v
        for k, v in r["statuses"].items():
            statuses[k].update({int(s): n for s, n in v.items()})
        written.update(r["written"])
        samples += r["samples"]
    kinds = {}
    for kind in EXPECTED:
        t = times.get(kind, [])
        kinds[kind] = {"count": len(t), "per_second": round(len(t) / SECONDS, 1),
                       "p50": round(percentile(t, 50), 1), "p99": round(percentile(t, 99), 1),
                       "max": round(max(t), 1) if t else 0.0,
                       "statuses": {str(s): n for s, n in sorted(statuses.get(kind, {}).items())},
                       "errors": sum(n for s, n in statuses.get(kind, {}).items() if s != EXPECTED[kind])}
    print(json.dumps({"kinds": kinds, "written": dict(written), "samples": samples[:20]}))


if __name__ == "__main__":
    main()
