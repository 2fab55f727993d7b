#!/usr/bin/env python3
"""Screens showing the presence code: pairs BENCH_SCREENS screens (100) with the school and has the
direction approve them (setup), then each polls GET /api/schools/1/qr-display every 10 s on its own
keep-alive connection, spread evenly over the 10 s, for BENCH_SECONDS. Prints the polls' count and
latencies; every answer must be the screen's active state with its code.

Environment: BENCH_BASE, BENCH_DIRECTOR (token: the screens' account and the approving director),
BENCH_SCREENS (100), BENCH_SECONDS (60), BENCH_TOKENS_FILE (where the device tokens are kept)."""
import http.client
import json
import os
import secrets
import sys
import threading
import time
import urllib.parse

base = urllib.parse.urlparse(os.environ["BENCH_BASE"])
director = os.environ["BENCH_DIRECTOR"]
screens = int(os.environ.get("BENCH_SCREENS", "100"))
seconds = float(os.environ.get("BENCH_SECONDS", "60"))
period = 10.0


def call(conn, method, path, device=None, body=None):
    headers = {"Authorization": "Bearer " + director, "Accept": "application/json"}
    if device:
        headers["X-Device-Token"] = device
    if body is not None:
        headers["Content-Type"] = "application/json"
    conn.request(method, path, body=json.dumps(body) if body is not None else None, headers=headers)
    reply = conn.getresponse()
    return reply.status, json.loads(reply.read() or b"{}")


def setup():
    conn = http.client.HTTPConnection(base.hostname, base.port)
    tokens, codes = [], {}
    for i in range(screens):
        token = secrets.token_hex(32)
        status, body = call(conn, "POST", "/api/schools/1/qr-display/pairing", token, {})
        if status != 200:
            sys.exit(f"appairage refusé ({status}) : {body}")
        tokens.append(token)
        codes[body["pairingCode"]] = i
    status, body = call(conn, "GET", "/api/schools/1/session-control/qr-displays")
    for d in body["pending"]:
        if d["pairingCode"] in codes:
            status, answer = call(conn, "POST", f"/api/schools/1/session-control/qr-displays/{d['id']}/approve", None,
                                  {"deviceLabel": f"Écran {codes[d['pairingCode']] + 1}"})
            if status != 200:
                sys.exit(f"approbation refusée ({status}) : {answer}")
    return tokens


def screen(i, token, start, results, errors):
    conn = http.client.HTTPConnection(base.hostname, base.port)
    tick = start + i * period / screens
    while tick < start + seconds:
        time.sleep(max(0.0, tick - time.perf_counter()))
        began = time.perf_counter()
        try:
            status, body = call(conn, "GET", "/api/schools/1/qr-display", token)
        except OSError as e:
            errors.append(str(e))
            conn = http.client.HTTPConnection(base.hostname, base.port)
            tick += period
            continue
        elapsed = time.perf_counter() - began
        if status != 200 or body.get("status") != "active" or not body.get("qr"):
            errors.append(f"{status} {body}")
        results.append(elapsed)
        tick += period


tokens = setup()
results, errors = [], []
start = time.perf_counter() + 0.5
threads = [threading.Thread(target=screen, args=(i, t, start, results, errors)) for i, t in enumerate(tokens)]
for t in threads:
    t.start()
for t in threads:
    t.join()
if errors:
    sys.exit(f"{len(errors)} réponses inattendues, dont : {errors[0]}")
ms = sorted(r * 1000 for r in results)
pick = lambda q: ms[min(len(ms) - 1, int(len(ms) * q))]
print(f"POLLS {len(ms)} {pick(0.5):.2f} {pick(0.99):.2f} {ms[-1]:.2f}")
with open(os.environ["BENCH_TOKENS_FILE"], "w") as f:
    f.write(tokens[0])
