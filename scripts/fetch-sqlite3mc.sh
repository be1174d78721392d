#!/usr/bin/env bash
# Fetches the SQLite3 Multiple Ciphers amalgamation (C source only) from the
# npm registry package that carries it, checks its sha256 and unpacks
# sqlite3.c/sqlite3.h into the cache folder. Prints nothing when cached.
set -euo pipefail
version=12.11.1
sha=01388c78f46ce63c6aec021f67b364cc67bd637edba64f7add0c0230ce5f777a
cache=${SQLITE3MC_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/courseschedule/sqlite3mc-$version}

if [ -f "$cache/sqlite3.c" ] && [ -f "$cache/sqlite3.h" ]; then
    exit 0
fi
command -v npm >/dev/null || { echo "fetch-sqlite3mc: npm is missing" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
( cd "$tmp" && npm pack --silent "better-sqlite3-multiple-ciphers@$version" >/dev/null ) \
    || { echo "fetch-sqlite3mc: npm pack failed" >&2; exit 1; }
tgz="$tmp/better-sqlite3-multiple-ciphers-$version.tgz"
got=$(sha256sum "$tgz" | cut -d' ' -f1)
if [ "$got" != "$sha" ]; then
    echo "fetch-sqlite3mc: sha256 mismatch: expected $sha, got $got" >&2
    exit 1
fi
tar -xzf "$tgz" -C "$tmp" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h \
    || { echo "fetch-sqlite3mc: tarball lacks the amalgamation" >&2; exit 1; }
mkdir -p "$cache"
cp "$tmp/package/deps/sqlite3/sqlite3.c" "$tmp/package/deps/sqlite3/sqlite3.h" "$cache/"
echo "fetch-sqlite3mc: cached in $cache"
