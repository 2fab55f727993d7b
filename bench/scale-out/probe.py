"""Two measurements of two servers sharing one PostgreSQL database (see run.sh).

staleness A B TOKEN N: N times, changes the caller's first name on server A, then reads the director
dashboard (a kept answer) on server B until it shows the new name; prints the delays, from A's answer
to the first fresh read on B, in milliseconds.

restart A B TOKEN SECONDS RESTART_COMMAND: WORKERS threads (default 8) send reads and writes to both
servers for SECONDS while the database is restarted once, half-way; counts the answers by status,
the 503s that carry Retry-After, and what a client that honours Retry-After (same request, same
idempotency key, 5 tries at most) finally got.
"""
import http.client
import json
import os
import statistics
import subprocess
import sys
import threading
import time
import uuid
from collections import Counter
from urllib.parse import urlparse


class Client:
    def __init__(self, base, token):
        u = urlparse(base)
        self.host, self.port = u.hostname, u.port
        self.headers = {"Authorization": "Bearer " + token, "Content-Type": "application/json"}
        self.conn = None

    def request(self, method, path, body=None, key=None):
        headers = dict(self.headers)
        if key:
            headers["X-Idempotency-Key"] = key
        for attempt in range(2):
            try:
                if self.conn is None:
                    self.conn = http.client.HTTPConnection(self.host, self.port, timeout=30)
                self.conn.request(method, path, body=json.dumps(body) if body is not None else None, headers=headers)
                res = self.conn.getresponse()
                data = res.read()
                return res.status, res.getheader("Retry-After"), data
            except (ConnectionError, http.client.HTTPException, OSError):
                self.conn = None
                if attempt == 1:
                    return 0, None, b""  # no answer at all (refused or reset connection)


def staleness(a, b, token, n):
    writer, reader = Client(a, token), Client(b, token)
    delays = []
    for i in range(n):
        name = "Lecture%d-%s" % (i, uuid.uuid4().hex[:6])
        status, _, _ = writer.request("PATCH", "/api/user/profile", {"firstname": name}, key=uuid.uuid4().hex)
        if status != 200:
            raise SystemExit("écriture refusée : %d" % status)
        answered = time.perf_counter()
        deadline = answered + 10
        while True:
            status, _, body = reader.request("GET", "/api/dashboard/director")
            if status == 200 and name.encode() in body:
                delays.append((time.perf_counter() - answered) * 1000)
                break
            if time.perf_counter() > deadline:
                raise SystemExit("le serveur B montre encore l'ancien nom après 10 s")
    print(" ".join("%.3f" % d for d in delays))


def restart(a, b, token, seconds, command):
    workers = int(os.environ.get("WORKERS", "8"))
    stop = time.perf_counter() + seconds
    lock = threading.Lock()
    answers, finals = Counter(), Counter()
    missing_retry_after = [0]
    restarted = [0.0, 0.0]

    def work(k):
        client = Client(a if k % 2 == 0 else b, token)
        i = 0
        while time.perf_counter() < stop:
            i += 1
            if i % 4 == 0:
                req = ("PATCH", "/api/user/profile", {"phone": "01%08d" % (k * 1000000 + i)}, uuid.uuid4().hex)
            else:
                req = ("GET", "/api/dashboard/director" if i % 2 else "/api/me/roles", None, None)
            for attempt in range(5):
                status, retry_after, _ = client.request(*req)
                with lock:
                    answers[(req[0], status)] += 1
                    if status == 503 and retry_after is None:
                        missing_retry_after[0] += 1
                if status != 503 or attempt == 4:
                    break
                time.sleep(float(retry_after or 2))
            with lock:
                finals[(req[0], status)] += 1

    threads = [threading.Thread(target=work, args=(k,)) for k in range(workers)]
    for t in threads:
        t.start()
    time.sleep(seconds / 2)
    restarted[0] = time.perf_counter()
    subprocess.run(command, shell=True, check=True)
    restarted[1] = time.perf_counter()
    for t in threads:
        t.join()
    print(json.dumps({
        "restart_seconds": round(restarted[1] - restarted[0], 3),
        "answers": {"%s %d" % k: v for k, v in sorted(answers.items())},
        "final": {"%s %d" % k: v for k, v in sorted(finals.items())},
        "503_without_retry_after": missing_retry_after[0],
    }))


if __name__ == "__main__":
    if sys.argv[1] == "staleness":
        staleness(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]))
    else:
        restart(sys.argv[2], sys.argv[3], sys.argv[4], float(sys.argv[5]), sys.argv[6])
