#!/usr/bin/env bash
# Runs a command with a throw-away PostgreSQL server on a free loopback port.
# The command sees NORBELA_TEST_POSTGRES_URL (superuser, database "postgres") and
# NORBELA_TEST_DATABASE (an empty database "norbela_test"), and NORBELA_TEST_POSTGRES_RESTART, a
# command that restarts that server (for the tests of a database outage).
source "$(dirname "$0")/lib.sh"

PG_BIN="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"
PG_DIR="$(mktemp -d /tmp/norbela-pg.XXXXXX)"
PG_PORT="$(free_port)"
as_pg=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres "$PG_DIR"
  as_pg=(runuser -u postgres --)
fi
cleanup() {
  "${as_pg[@]}" "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PG_DIR"
}
trap cleanup EXIT

"${as_pg[@]}" "$PG_BIN/initdb" -D "$PG_DIR/data" -U postgres -A trust -E UTF8 --no-sync >/dev/null
"${as_pg[@]}" "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -w -l "$PG_DIR/log" \
  -o "-p $PG_PORT -k $PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c max_connections=200" \
  start >/dev/null
"$PG_BIN/psql" -h 127.0.0.1 -p "$PG_PORT" -U postgres -q -c "CREATE DATABASE norbela_test" postgres

export NORBELA_TEST_POSTGRES_URL="postgres://postgres@127.0.0.1:$PG_PORT/postgres"
export NORBELA_TEST_DATABASE="postgres://postgres@127.0.0.1:$PG_PORT/norbela_test"
export NORBELA_TEST_POSTGRES_RESTART="${as_pg[*]} $PG_BIN/pg_ctl -D $PG_DIR/data -w -m fast -l $PG_DIR/log restart >/dev/null"
"$@"
