#!/usr/bin/env bash
# Update benchmark: a 20 MB signed package (minisign, key made for the run) published in a releases
# folder and served by norbela-server on the loopback. Each round, interleaved:
#   - the updater end to end (norbela_update_driver: check, download with BLAKE2b on the fly,
#     signature, extraction, writing to disk, exchange) into a fresh installation;
#   - a plain `curl -o` of the same package into the same folder.
# Prints the median of each and the ratio (goal: at most 1.5). Settings: ROUNDS (default 7),
# SIZE_MB (20), NORBELA_BUILD_DIR.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${NORBELA_BUILD_DIR:-$ROOT/build}"
SERVER="$BUILD/server/norbela-server"
DRIVER="$BUILD/host/tests/update/norbela_update_driver"
ROUNDS="${ROUNDS:-7}"
SIZE_MB="${SIZE_MB:-20}"
for tool in "$SERVER" "$DRIVER"; do
  [ -x "$tool" ] || { echo "Introuvable : $tool (construisez d'abord : make build)" >&2; exit 1; }
done
command -v minisign >/dev/null || { echo "minisign est requis (paquet Debian minisign)" >&2; exit 1; }

WORK="$(mktemp -d /tmp/norbela-bench-update.XXXXXX)"
PORT="$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1]);s.close()')"
BASE="http://127.0.0.1:$PORT"
SERVER_PID=""
cleanup() { [ -n "$SERVER_PID" ] && kill -TERM "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT

# The release: an installation tree holding SIZE_MB of incompressible data, packed and signed.
PLATFORM="linux-$(uname -m)-app"
NAME="norbela-0.3.0-linux-$(uname -m).tar.gz"
mkdir -p "$WORK/tree/norbela/bin" "$WORK/tree/norbela/share/norbela" "$WORK/releases"
printf '#!/bin/sh\necho 0.3.0\n' > "$WORK/tree/norbela/bin/norbela"
chmod 755 "$WORK/tree/norbela/bin/norbela"
echo 0.3.0 > "$WORK/tree/norbela/share/norbela/version"
head -c "$((SIZE_MB << 20))" /dev/urandom > "$WORK/tree/norbela/share/norbela/payload.bin"
tar -C "$WORK/tree" -czf "$WORK/releases/$NAME" norbela
minisign -G -W -p "$WORK/bench.pub" -s "$WORK/bench.key" >/dev/null
minisign -S -s "$WORK/bench.key" -m "$WORK/releases/$NAME" -x "$WORK/releases/$NAME.minisig" \
  -t "version:0.3.0 platform:$PLATFORM" >/dev/null
python3 - "$WORK/releases/latest.json" "$PLATFORM" "$BASE/releases/$NAME" "$WORK/releases/$NAME.minisig" <<'PY'
import json, sys
out, platform, url, sig = sys.argv[1:]
json.dump({"version": "0.3.0", "platforms": {platform: {"url": url, "signature": open(sig).read()}}}, open(out, "w"))
PY
PUBKEY="$(base64 -w0 "$WORK/bench.pub")"
BYTES="$(stat -c %s "$WORK/releases/$NAME")"

NORBELA_DATA_DIR="$WORK/data" NORBELA_LISTEN="127.0.0.1:$PORT" "$SERVER" serve --no-access-log \
  --releases-dir "$WORK/releases" 2>"$WORK/server.log" &
SERVER_PID=$!
for _ in $(seq 1 100); do curl -fsS "$BASE/api/health" >/dev/null 2>&1 && break; sleep 0.1; done

now() { date +%s.%N; }
updates=() downloads=()
for round in $(seq 1 "$ROUNDS"); do
  rm -rf "$WORK/install"
  mkdir -p "$WORK/install/norbela/bin" "$WORK/install/norbela/share/norbela"
  printf '#!/bin/sh\necho 0.2.0\n' > "$WORK/install/norbela/bin/norbela"
  chmod 755 "$WORK/install/norbela/bin/norbela"
  echo 0.2.0 > "$WORK/install/norbela/share/norbela/version"
  sync
  t0=$(now)
  "$DRIVER" --endpoint "$BASE/releases/latest.json" --pubkey "$PUBKEY" --root "$WORK/install/norbela" >/dev/null
  t1=$(now)
  [ "$("$WORK/install/norbela/bin/norbela")" = 0.3.0 ] || { echo "la mise à jour n'a pas été installée" >&2; exit 1; }
  rm -f "$WORK/install/plain.tar.gz"
  sync
  t2=$(now)
  curl -fsS -o "$WORK/install/plain.tar.gz" "$BASE/releases/$NAME"
  t3=$(now)
  updates+=("$(echo "$t1 - $t0" | bc)") downloads+=("$(echo "$t3 - $t2" | bc)")
done

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
u="$(median "${updates[@]}")" d="$(median "${downloads[@]}")"
echo
printf '== Mise à jour d'"'"'un paquet de %s octets depuis le serveur local (%s tours, charge %s) ==\n' \
  "$BYTES" "$ROUNDS" "$(cut -d' ' -f1 /proc/loadavg)"
printf '%-62s %8.3f s\n' "vérification, téléchargement, signature, extraction, écriture, échange" "$u"
printf '%-62s %8.3f s\n' "curl -o du même fichier" "$d"
printf '%-62s %8.2f (objectif ≤ 1,5)\n' "rapport" "$(echo "$u / $d" | bc -l)"
printf 'tous les tours (mise à jour / curl) : %s / %s\n' "${updates[*]}" "${downloads[*]}"
