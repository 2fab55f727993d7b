#!/usr/bin/env bash
# Builds, signs and publishes one release of the desktop application:
#   1. installs the build into a staging folder (cmake --install) and packs it as
#      norbela-<version>-<os>-<arch>.tar.gz, the installed application under one folder "norbela";
#   2. signs the package with minisign, the trusted comment holding "version:<v> platform:<key>";
#   3. checks the signature against the public key compiled into that build;
#   4. copies the package and its signature into the releases folder, then replaces latest.json
#      (last, in one rename), so that the manifest never names a missing package.
set -euo pipefail

usage() {
  cat >&2 <<'TEXT'
Usage : tools/release/release.sh --secret-key FICHIER --base-url URL --releases-dir DOSSIER
                                 [--build-dir build] [--notes TEXTE | --notes-file FICHIER] [--pub-date DATE]
  --secret-key   clé secrète minisign de la publication (jamais dans le dépôt)
  --base-url     adresse publique des paquets, par exemple https://ecole.example/releases
  --releases-dir dossier servi par le serveur sous /releases/ (option --releases-dir du serveur)
TEXT
  exit 2
}

ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="$ROOT/build"
SECRET_KEY="" BASE_URL="" RELEASES_DIR="" NOTES="" PUB_DATE="$(date -u +%Y-%m-%dT%H:%M:%SZ)"
while [ $# -gt 0 ]; do
  case "$1" in
    --secret-key) SECRET_KEY="$2"; shift 2 ;;
    --base-url) BASE_URL="${2%/}"; shift 2 ;;
    --releases-dir) RELEASES_DIR="$2"; shift 2 ;;
    --build-dir) BUILD_DIR="$2"; shift 2 ;;
    --notes) NOTES="$2"; shift 2 ;;
    --notes-file) NOTES="$(cat "$2")"; shift 2 ;;
    --pub-date) PUB_DATE="$2"; shift 2 ;;
    *) usage ;;
  esac
done
[ -n "$SECRET_KEY" ] && [ -n "$BASE_URL" ] && [ -n "$RELEASES_DIR" ] || usage
command -v minisign >/dev/null || { echo "minisign est requis (paquet Debian minisign)" >&2; exit 1; }
case "$BASE_URL" in https://*) ;; http://127.0.0.1[:/]*|http://localhost[:/]*) echo "Attention : adresse HTTP, acceptée seulement par un hôte de test." >&2 ;; *) echo "--base-url doit être une adresse https://" >&2; exit 1 ;; esac

VERSION="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")"
[ -n "$VERSION" ] || { echo "Version introuvable dans $BUILD_DIR/CMakeCache.txt (construisez d'abord)." >&2; exit 1; }
ARCH="$(uname -m)"
PLATFORM="linux-$ARCH-app"
NAME="norbela-$VERSION-linux-$ARCH.tar.gz"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

echo "Paquet $NAME (version $VERSION, plateforme $PLATFORM)"
cmake --install "$BUILD_DIR" --prefix "$WORK/stage/norbela" --strip >/dev/null
[ "$(cat "$WORK/stage/norbela/share/norbela/version")" = "$VERSION" ] || { echo "version installée inattendue" >&2; exit 1; }
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@${SOURCE_DATE_EPOCH:-$(date +%s)}" \
  -C "$WORK/stage" -czf "$WORK/$NAME" norbela

minisign -S -s "$SECRET_KEY" -m "$WORK/$NAME" -x "$WORK/$NAME.minisig" -t "version:$VERSION platform:$PLATFORM"

# The key the installed applications of this build will check with.
sed -n 's/.*kUpdatePublicKey = "\(.*\)";/\1/p' "$BUILD_DIR/host/generated/build_settings.hpp" | base64 -d > "$WORK/build.pub"
if ! minisign -V -q -p "$WORK/build.pub" -m "$WORK/$NAME" -x "$WORK/$NAME.minisig"; then
  echo "La clé secrète ne correspond pas à la clé publique compilée dans cette version (NORBELA_UPDATE_PUBKEY)." >&2
  exit 1
fi

python3 - "$WORK/latest.json" "$VERSION" "$NOTES" "$PUB_DATE" "$PLATFORM" "$BASE_URL/$NAME" "$WORK/$NAME.minisig" <<'PY'
import json, sys
out, version, notes, pub_date, platform, url, sig = sys.argv[1:]
manifest = {"version": version, "pub_date": pub_date,
            "platforms": {platform: {"url": url, "signature": open(sig).read()}}}
if notes:
    manifest["notes"] = notes
with open(out, "w") as f:
    json.dump(manifest, f, ensure_ascii=False, indent=2)
    f.write("\n")
PY

mkdir -p "$RELEASES_DIR"
for file in "$NAME" "$NAME.minisig"; do
  cp "$WORK/$file" "$RELEASES_DIR/.$file.tmp"
  mv -f "$RELEASES_DIR/.$file.tmp" "$RELEASES_DIR/$file"
done
cp "$WORK/latest.json" "$RELEASES_DIR/.latest.json.tmp"
mv -f "$RELEASES_DIR/.latest.json.tmp" "$RELEASES_DIR/latest.json"
echo "Publiée : $RELEASES_DIR/latest.json -> $BASE_URL/$NAME"
