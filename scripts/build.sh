#!/usr/bin/env bash
# Configures and builds into ./build (Ninja, ccache, Release). Arguments name
# the targets to build; none builds everything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
version=12.11.1
cache=${SQLITE3MC_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/courseschedule/sqlite3mc-$version}
# Warnings are errors when CS_WERROR=ON is set, and in CI (CI set).
werror=${CS_WERROR:-}
if [ -n "${CI:-}" ]; then
    werror=${werror:-ON}
fi
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
        -DSQLITE3MC_DIR="$cache" ${werror:+-DCS_WERROR=$werror}
elif [ -n "$werror" ]; then
    cmake "$build" -DCS_WERROR="$werror" >/dev/null
fi
if [ $# -gt 0 ]; then
    cmake --build "$build" -j "$(nproc)" --target "$@"
else
    cmake --build "$build" -j "$(nproc)"
fi
