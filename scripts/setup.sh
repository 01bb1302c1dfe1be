#!/usr/bin/env bash
# Installs whatever the build and the checks need and is not here yet: Debian packages first,
# then the npm packages. Safe to run again; it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  # host build
  build-essential pkg-config cmake libwebkit2gtk-4.1-dev libsecret-1-dev libnotify-dev
  libdbusmenu-glib-dev libx11-dev libsodium-dev libcurl4-openssl-dev zlib1g-dev libbrotli-dev
  nlohmann-json3-dev libgtest-dev clang-format
  # host integration tests and headless runs
  xvfb xauth dbus libglib2.0-bin gnome-keyring libsecret-tools dunst xdotool webkit2gtk-driver
  xdg-utils desktop-file-utils minisign python3-gi
  # end-to-end tests and the stand-in's media
  chromium espeak-ng lame
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm ci only when the lock changed since the last install.
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  echo "setup: installing npm packages"
  npm ci --no-audit --no-fund --loglevel=error
fi

# The release key pair the stand-in's update feed signs with; host builds trust its public half.
bash scripts/make-release.sh --keys-only
