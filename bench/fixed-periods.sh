#!/bin/bash
# Whole-process time and peak memory of the scheduling job on a project with N single periods
# fixed by hand at random open cells (bench_scheduling_job --fix N --fix-seed S), against the
# same project without them; each pinned to one core, min of 3 (peak memory: max of 3) for the
# project as it stands and for each pick.
# Prints one line per pick with the ratios to the project without fixed periods.
# Usage: bench/fixed-periods.sh PROJECT [N] [PICKS] [BUILD_DIR] [CORE]
#   e.g. bench/fixed-periods.sh ../shared/sample-schools/pbs.qvx 5 10
set -u
project=${1:?project file}; n=${2:-5}; picks=${3:-10}; build=${4:-build}; core=${5:-2}
bench=$build/bench/bench_scheduling_job
[ -x "$bench" ] || { echo "no $bench (build the Release tree first)"; exit 1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
# the bench's data folder (its up-to-date copies of project files) goes with the rest
export XDG_CACHE_HOME="$tmp/cache"
# seconds and peak KB of one run; the bench's own line on stdout
run() { /usr/bin/time -f "TIME %e %M" -o "$tmp/time" taskset -c "$core" "$bench" "$project" --threads 1 "$@" \
  >"$tmp/out" 2>&1; cat "$tmp/time"; }
"$bench" "$project" --threads 1 >/dev/null 2>&1 # brings the project up to date once, not timed
bt=999999; bm=0
for i in 1 2 3; do
  read -r _ t m < <(run)
  bt=$(echo "if ($t < $bt) $t else $bt" | bc); [ "$m" -gt "$bm" ] && bm=$m
done
printf '%-10s %8s %9s %7s %7s  %s\n' pick seconds peak_KB t_ratio m_ratio "placed / planned"
printf '%-10s %8s %9s %7s %7s\n' "none" "$bt" "$bm" 1.00 1.00
for s in $(seq 1 "$picks"); do
  # min of 3 as for the project as it stands: a pick timed once reads the machine's worst moment
  t=999999; m=0
  for i in 1 2 3; do
    read -r _ ti mi < <(run --fix "$n" --fix-seed "$s")
    t=$(echo "if ($ti < $t) $ti else $t" | bc); [ "$mi" -gt "$m" ] && m=$mi
  done
  placed=$(grep -oE 'placed +[0-9]+ / planned +[0-9]+' "$tmp/out" | head -1)
  printf '%-10s %8s %9s %7.2f %7.2f  %s\n' "seed $s" "$t" "$m" "$(echo "$t / $bt" | bc -l)" \
    "$(echo "$m / $bm" | bc -l)" "$placed"
done
