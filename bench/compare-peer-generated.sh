#!/bin/bash
# Whole-process wall time of our scheduling job against the peer engine fet-cl on generated
# schools, both pinned to the same core, min of 3 each. Each argument set of the bench is
# written once, as the peer's input (--fet) and as our project file (--out), by a run whose
# time is not counted, as the peer's writing of its input is not; our timed runs then open
# that project as a school's day-to-day run does, on one thread. Prints placed/planned, both
# times, the ratio ours/peer and how the peer ended. A peer run that reaches the time limit
# is not repeated: its time shows as >LIMIT with the most activities it had placed. Needs
# fet-cl (apt-get install fet) and a Release build.
# Usage: bench/compare-peer-generated.sh [BUILD_DIR] [CORE] ["BENCH ARGS" ...]
#   e.g. bench/compare-peer-generated.sh build 2 "small --tight" "medium --planted"
# Environment: LIMIT (seconds the peer may search, default 120).
set -u
build=${1:-build}; core=${2:-2}
shift $(($# < 2 ? $# : 2))
limit=${LIMIT:-120}
sets=("$@")
if [ ${#sets[@]} -eq 0 ]; then
  for n in 1 2 3 4 5; do sets+=("small --zero-slack --school $n"); done
  sets+=("small --tight" "small --classes 23 --shared-teacher 9 --used-cells 75")
  # tight schools with some slack, and the shapes of two public schools: a class rule
  # over half the classes, and a lesson a rule leaves short
  sets+=("small --tight --used-cells 90 --school 4" "medium --planted --school 3" "medium --tight --school 1"
    "large --tight --school 1" "medium --classes 32 --class-rule 16:7,8" "small --classes 9 --short-lesson 2")
fi
bench=$build/bench/bench_scheduling_job
[ -x "$bench" ] || { echo "no $bench (build the Release tree first)"; exit 1; }
command -v fet-cl >/dev/null || { echo "fet-cl missing: apt-get install -y fet"; exit 1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
# the bench's data folder (its up-to-date copies of project files) goes with the rest
export XDG_CACHE_HOME="$tmp/cache"
t() { local s=$(date +%s.%N); "$@" >/dev/null 2>&1; echo "$(date +%s.%N) - $s" | bc; }
peer() {
  rm -rf "$tmp/out"
  t taskset -c "$core" fet-cl --inputfile="$tmp/school.fet" --outputdir="$tmp/out" --timelimitseconds="$limit" \
    --htmllevel=0 --writetimetablesstatistics=false --writetimetablesdayshorizontal=false \
    --writetimetablesdaysvertical=false --writetimetablestimehorizontal=false --writetimetablestimevertical=false
}
peer_end() { tail -1 "$tmp/out/logs/result.txt" 2>/dev/null; }
ratios=()
printf '%-55s %-11s %8s %8s %7s  %s\n' arguments placed ours_s peer_s ratio peer
for args in "${sets[@]}"; do
  rm -f "$tmp/school.qvx"
  # shellcheck disable=SC2086 # the set is a list of bench arguments
  out=$("$bench" $args --threads 1 --fet "$tmp/school.fet" --out "$tmp/school.qvx" 2>&1)
  line=$(echo "$out" | grep -E 'placed .* planned' | head -1)
  written=$(echo "$out" | grep -E '^peer input ' | head -1)
  if [ -z "$written" ]; then
    printf '%-55s no peer input: %s\n' "$args" "$(echo "$out" | tail -1)"
    continue
  fi
  placed=$(echo "$line" | awk '{for(i=1;i<=NF;i++){if($i=="placed")p=$(i+1);if($i=="planned")q=$(i+1)}} END{print p"/"q}')
  periods=$(echo "$written" | awk '{for(i=1;i<=NF;i++){if($i=="lesson-periods")p=$(i+1);if($i=="planned")q=$(i+1)}} END{print p+0 == q+0 ? "" : p"/"q}')
  [ -n "$periods" ] && echo "  warning: the peer's activities hold $periods of the planned lesson-periods"
  activities=$(echo "$written" | awk '{for(i=1;i<=NF;i++) if($i=="activities") print $(i+1)+0}')
  # the bench brings a project file up to date once, in its data folder: not a timed run
  "$bench" "$tmp/school.qvx" --threads 1 >/dev/null 2>&1
  bo=999999; bp=999999; end=""
  for i in 1 2 3; do
    o=$(t taskset -c "$core" "$bench" "$tmp/school.qvx" --threads 1)
    bo=$(echo "if ($o < $bo) $o else $bo" | bc)
    if [ "$end" != "Time exceeded" ]; then
      p=$(peer); end=$(peer_end)
      bp=$(echo "if ($p < $bp) $p else $bp" | bc)
    fi
  done
  case "$end" in
    "Simulation successful")
      r=$(echo "scale=3; $bo / $bp" | bc); ratios+=("$r")
      printf '%-55s %-11s %8.2f %8.2f %7s  %s\n' "$args" "$placed" "$bo" "$bp" "$r" "placed all" ;;
    "Time exceeded")
      most=$(grep -oE 'reached [0-9]+ activities' "$tmp/out/logs/max_placed_activities.txt" 2>/dev/null | tail -1 |
        awk '{print $2}')
      r=$(echo "scale=3; $bo / $limit" | bc)
      printf '%-55s %-11s %8.2f %8s %7s  %s\n' "$args" "$placed" "$bo" ">$limit" "<$r" \
        "time limit, at best ${most:-?} of $activities activities placed" ;;
    *)
      printf '%-55s %-11s %8.2f %8.2f %7s  %s\n' "$args" "$placed" "$bo" "$bp" - "${end:-no result}" ;;
  esac
done
if [ ${#ratios[@]} -gt 0 ]; then
  echo "median ratio ours/peer where the peer placed all (${#ratios[@]} of ${#sets[@]}):" \
    "$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{a[NR]=$1} END{if (NR%2) print a[(NR+1)/2]; else printf "%.3f\n", (a[NR/2]+a[NR/2+1])/2}')"
fi
