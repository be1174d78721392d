#!/usr/bin/env bash
# Installs what the program needs to build and run on Debian 12, and fetches
# the SQLite3 Multiple Ciphers amalgamation into the cache folder.
#   scripts/setup.sh [--fuzz]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "setup: $*" >&2; exit 1; }

SUDO=""
if [ "$(id -u)" != 0 ]; then
    command -v sudo >/dev/null || fail "run as root or install sudo"
    SUDO=sudo
fi

packages=(build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-pdf-dev qt6-svg-dev libqscintilla2-qt6-dev qt6-image-formats-plugins libxlsxwriter-dev libminizip-dev
  libfreexl-dev libpoppler-qt6-dev libzstd-dev zlib1g-dev libssl-dev libicu-dev nlohmann-json3-dev libgtest-dev
  libbenchmark-dev libcadical-dev qt6-translations-l10n fonts-noto-cjk fonts-wqy-microhei xvfb xauth poppler-utils clang-format-14
  libreoffice-calc-nogui)
# --fuzz also installs clang and its sanitizer runtimes for the libFuzzer
# build of fuzz/ (cmake -DCS_FUZZ=ON with CC=clang-14 CXX=clang++-14).
if [ "${1:-}" = "--fuzz" ]; then
    packages+=(clang-14 libclang-rt-14-dev)
fi
# Debian's npm conflicts with a Node.js that did not come from Debian: only
# install it when no npm is on the PATH.
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    $SUDO apt-get update -q || fail "apt-get update failed"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" \
        || fail "apt-get install failed"
fi

"$here/fetch-sqlite3mc.sh"
