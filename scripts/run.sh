#!/usr/bin/env bash
# Builds what is missing, prepares the SQLite database in var/ (demo data on first use), starts the
# server on 127.0.0.1, then opens the desktop window. Ctrl-C or closing the window stops both.
source "$(dirname "$0")/lib.sh"
build_all

DATA_DIR="${NORBELA_DATA_DIR:-$ROOT/var}"
DATABASE="${NORBELA_DATABASE:-sqlite:$DATA_DIR/norbela.db}"
SERVER="$BUILD_DIR/server/norbela-server"
HOST_APP="$BUILD_DIR/host/norbela"
mkdir -p "$DATA_DIR"
export NORBELA_DATA_DIR="$DATA_DIR" NORBELA_DATABASE="$DATABASE"
export NORBELA_LISTEN="127.0.0.1:$NORBELA_PORT"

step "Base de données ($DATABASE)"
new_database=0
if [[ $DATABASE == sqlite:* ]] && [ ! -f "${DATABASE#sqlite:}" ]; then new_database=1; fi
"$SERVER" migrate
if [ "$new_database" = 1 ]; then
  "$SERVER" seed --demo
fi

step "Serveur sur $NORBELA_SERVER_URL"
"$SERVER" serve --ui-dir "$ROOT/client/dist" &
server_pid=$!
stop() { kill -TERM "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }
trap stop EXIT
trap 'exit 130' INT TERM

for _ in $(seq 1 100); do
  if curl -fsS "$NORBELA_SERVER_URL/api/health" >/dev/null 2>&1; then break; fi
  kill -0 "$server_pid" 2>/dev/null || { echo "Le serveur n'a pas démarré." >&2; exit 1; }
  sleep 0.1
done

cat <<MSG

Comptes de démonstration : voir le tableau du README (mot de passe : ${NORBELA_DEMO_PASSWORD:-Norbela-demo-2026}).
MSG

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  step "Fenêtre Norbela"
  "$HOST_APP" || true
else
  cat <<MSG
Aucun écran détecté : la fenêtre ne peut pas s'ouvrir.
Le serveur reste en marche ; ouvrez l'interface dans un navigateur : $NORBELA_SERVER_URL/
Ctrl-C pour arrêter.
MSG
  wait "$server_pid"
fi
