#!/usr/bin/env bash
# Scale-out benchmark: two server processes on one PostgreSQL database (scripts/with-postgres.sh).
#  1. Cross-server staleness: CHANGES times, the director changes his first name on server A, then
#     server B's director dashboard (a kept answer) is polled until it shows the new name; median and
#     max delay from A's answer. It measures the change notifications between servers.
#  2. A database restart under load: WORKERS threads send reads and writes to both servers for
#     LOAD_SECONDS while PostgreSQL restarts (`pg_ctl restart -m fast`) half-way; the answers are
#     counted by status. Goal: no 5xx other than 503 with Retry-After (never 500), and nothing left
#     failed for a client that sends the same request again after Retry-After. It measures the pool's
#     check of its connections and the listener's reconnection.
# Settings: CHANGES (default 200), LOAD_SECONDS (10), WORKERS (8), NORBELA_BUILD_DIR.
source "$(dirname "$0")/../lib.sh"
CHANGES="${CHANGES:-200}"
LOAD_SECONDS="${LOAD_SECONDS:-10}"

if [ -z "${NORBELA_TEST_DATABASE:-}" ]; then
  exec "$ROOT/scripts/with-postgres.sh" env NORBELA_BUILD_DIR="${NORBELA_BUILD_DIR:-$ROOT/build}" "$0"
fi

data="$(mktemp -d /tmp/norbela-bench-scale-out.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$data"
}
trap cleanup EXIT

export NORBELA_DATABASE="$NORBELA_TEST_DATABASE" NORBELA_DEMO_PASSWORD="Bench-password-2026"
export NORBELA_JWT_SECRET="bench-scale-out-shared-signing-key-0123456789"
NORBELA_DATA_DIR="$data/a" "$SERVER" seed --demo >/dev/null 2>&1
bases=()
for name in a b; do
  mkdir -p "$data/$name"
  port="$(free_port)"
  NORBELA_DATA_DIR="$data/$name" NORBELA_LISTEN="127.0.0.1:$port" \
    "$SERVER" serve --no-access-log 2>"$data/$name.log" &
  pids+=($!)
  bases+=("http://127.0.0.1:$port")
done
for base in "${bases[@]}"; do wait_healthy "$base"; done
token="$(sign_in "${bases[0]}")"

echo
echo "== Deux serveurs, une base PostgreSQL : fraîcheur d'une modification vue par l'autre serveur =="
read -r -a delays <<<"$(python3 "$HERE/probe.py" staleness "${bases[0]}" "${bases[1]}" "$token" "$CHANGES")"
printf '%s\n' "${delays[@]}" | sort -n | awk '{v[NR]=$1} END {
  printf "%d modifications : médiane %.2f ms, p90 %.2f ms, max %.2f ms\n", NR, v[int((NR+1)/2)], v[int(NR*0.9)], v[NR] }'

echo
echo "== Redémarrage de la base pendant la charge ($LOAD_SECONDS s, ${WORKERS:-8} clients sur les deux serveurs) =="
python3 "$HERE/probe.py" restart "${bases[0]}" "${bases[1]}" "$token" "$LOAD_SECONDS" "$NORBELA_TEST_POSTGRES_RESTART" |
  python3 -c '
import json, sys
r = json.load(sys.stdin)
print("redémarrage : %.2f s" % r["restart_seconds"])
print("réponses (méthode statut : nombre) : " + ", ".join("%s : %d" % kv for kv in r["answers"].items()))
fives = sum(v for k, v in r["answers"].items() if k.split()[1].startswith("5"))
fivehundred = sum(v for k, v in r["answers"].items() if k.split()[1] == "500")
none = sum(v for k, v in r["answers"].items() if k.split()[1] == "0")
print("5xx : %d (dont 500 : %d ; 503 sans Retry-After : %d) ; sans réponse : %d" % (fives, fivehundred, r["503_without_retry_after"], none))
print("après nouvel essai selon Retry-After : " + ", ".join("%s : %d" % kv for kv in r["final"].items()))'
for name in a b; do
  echo "journal du serveur $name : $(grep -c 'indisponible\|connexion' "$data/$name.log" || true) ligne(s) sur la base perdue"
done
