#!/usr/bin/env bash
# Makes a signed release of the host for the update feed (the format: host/UPDATES.md).
#
#   scripts/make-release.sh --keys-only
#       makes the release key pair in service/.data/keys when there is none yet (setup runs this)
#   scripts/make-release.sh [--version X.Y.Z] [--program FILE] [--out DIR] [--build-dir DIR]
#                           [--ui-dir DIR] [--portal ORIGIN] [--notes TEXT] [--no-gzip]
#       builds the host at --version (default: the build's version with the patch number raised),
#       or takes --program as it is, signs it and writes DIR/release.json beside it
#       (default DIR: service/.data/release, which `make service` can serve with --release-dir).
#
# The secret key never leaves service/.data/keys (ignored by git) and is never printed.
set -euo pipefail
cd "$(dirname "$0")/.."

KEY_DIR="${VELMARO_KEY_DIR:-service/.data/keys}"
SECRET="$KEY_DIR/velmaro-release.key"
PUBLIC="$KEY_DIR/velmaro-release.pub"

keys_only=0 version="" program="" out="service/.data/release" build_dir="build/release" ui_dir="$PWD/dist"
portal="" notes="" gzip=1
while [ $# -gt 0 ]; do
  case "$1" in
    --keys-only) keys_only=1 ;;
    --version) version="$2"; shift ;;
    --program) program="$2"; shift ;;
    --out) out="$2"; shift ;;
    --build-dir) build_dir="$2"; shift ;;
    --ui-dir) ui_dir="$2"; shift ;;
    --portal) portal="$2"; shift ;;
    --notes) notes="$2"; shift ;;
    --no-gzip) gzip=0 ;;
    -h | --help) sed -n '2,14p' "$0"; exit 0 ;;
    *) echo "make-release: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done

say() { echo "make-release: $*"; }

command -v minisign >/dev/null || { echo "make-release: minisign is missing (scripts/setup.sh installs it)" >&2; exit 1; }

if [ ! -f "$SECRET" ] || [ ! -f "$PUBLIC" ]; then
  mkdir -p "$KEY_DIR"
  chmod 700 "$KEY_DIR"
  rm -f "$SECRET" "$PUBLIC"
  # No password (-W): the stand-in's key signs test releases unattended. A real release key
  # would carry one and live elsewhere.
  (umask 077 && minisign -G -W -p "$PUBLIC" -s "$SECRET" >/dev/null)
  chmod 644 "$PUBLIC"
  say "made the release key pair in $KEY_DIR; host builds configured from now on trust it"
fi
[ "$keys_only" = 1 ] && exit 0

default_version="$(sed -n 's/^set(VELMARO_VERSION "\([0-9.]*\)".*/\1/p' host/CMakeLists.txt)"
if [ -z "$version" ]; then
  IFS=. read -r major minor patch <<<"$default_version"
  version="$major.$minor.$((patch + 1))"
fi
if ! [[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "make-release: the version must be three dotted numbers, not '$version'" >&2
  exit 2
fi

if [ -z "$program" ]; then
  if [ ! -f "$ui_dir/index.html" ]; then
    echo "make-release: no built UI in $ui_dir (npx vite build makes dist/)" >&2
    exit 1
  fi
  say "building the host at $version in $build_dir"
  cmake -S host -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVELMARO_VERSION="$version" \
    -DVELMARO_UI_DIR="$ui_dir" ${portal:+-DVELMARO_PORTAL_ORIGIN="$portal"} >/dev/null
  cmake --build "$build_dir" -j2 --target velmaro-desk
  program="$build_dir/velmaro-desk"
fi
[ -f "$program" ] || { echo "make-release: no program at $program" >&2; exit 1; }

arch="$(uname -m)"
name="velmaro-desk-$version-linux-$arch"
mkdir -p "$out"
if [ "$gzip" = 1 ]; then
  name="$name.gz"
  gzip -9 -n -c "$program" >"$out/$name"
else
  cp "$program" "$out/$name"
  chmod 644 "$out/$name"
fi
minisign -S -s "$SECRET" -m "$out/$name" -x "$out/$name.minisig" -t "version:$version" >/dev/null

# The record the feed answers with; its url is a file beside it, which the stand-in serves.
VERSION="$version" NOTES="$notes" FILE="$name" ARCH="$arch" SIG="$out/$name.minisig" node -e '
  const fs = require("node:fs");
  const e = process.env;
  const record = {
    version: e.VERSION,
    notes: e.NOTES || null,
    pub_date: new Date().toISOString().replace(/\.\d+Z$/, "Z"),
    platforms: {
      [`linux-${e.ARCH}-binary`]: { url: e.FILE, signature: fs.readFileSync(e.SIG, "utf8") },
    },
  };
  process.stdout.write(JSON.stringify(record, null, 2) + "\n");
' >"$out/release.json"
say "release $version: $out/$name, signed; record in $out/release.json"
