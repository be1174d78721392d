#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it. Arguments are
# passed to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" courseschedule
exec "${BUILD_DIR:-$root/build}/src/app/courseschedule" "$@"
