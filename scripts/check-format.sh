#!/usr/bin/env bash
# Checks that the C++ files follow .clang-format, changing nothing; lists the
# files that do not and fails. Arguments name files to check; none checks
# every .h and .cpp file of the tree (untracked ones too, ignored ones not).
#   bash scripts/check-format.sh              # the whole tree
#   bash scripts/check-format.sh a.cpp b.h    # these files
# Fix the listed files with: clang-format-14 -i <files>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
fmt=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}
if [ -z "$fmt" ]; then
    echo "check-format: clang-format not found (apt-get install clang-format-14)" >&2
    exit 2
fi
if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' |
        while read -r f; do [ -f "$f" ] && echo "$f"; done)
fi
if [ ${#files[@]} -eq 0 ]; then
    echo "check-format: no files to check"
    exit 0
fi
# Twenty files per clang-format run, as many runs as cores.
mapfile -t offenders < <(printf '%s\0' "${files[@]}" | xargs -0 -n 20 -P "$(nproc)" sh -c '
    for f; do "$0" --style=file --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done' "$fmt" | sort)
if [ ${#offenders[@]} -gt 0 ]; then
    echo "check-format: ${#offenders[@]} of ${#files[@]} files are not formatted as .clang-format asks:"
    printf '  %s\n' "${offenders[@]}"
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"
