#!/usr/bin/env bash
# ostrevane-scenery bake --all on the full-size demo world (all 65,536 landblocks): wall time,
# CPU time and peak memory with 1 job and with 2, the median of several runs each, and the
# landblocks baked per second per core.
#
#   bench/area-bake-on-full-world.sh [RUNS] [OUT_PARENT]
#     (after: cmake --preset release && cmake --build --preset release)
# OUT_PARENT (default: a temporary directory) is where the ~700 MB of landblock files go; a
# tmpfs such as /dev/shm takes the disk out of the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=build/release/apps
work=$(mktemp -d)
out_parent=${2:-$work}
trap 'rm -rf "$work" "$out_parent/ostrevane-area-bench"' EXIT

"$build/make-demo-world/make-demo-world" --full "$work/world" >/dev/null
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for jobs in 1 2; do
  for _ in $(seq "$runs"); do
    out="$out_parent/ostrevane-area-bench"
    rm -rf "$out"
    /usr/bin/time -f "%e %U %S %M" -o "$work/time" \
      "$build/ostrevane-scenery/ostrevane-scenery" bake --portal "$work/world/client_portal.dat" \
      --cell "$work/world/client_cell_1.dat" --all --jobs "$jobs" --out "$out" --quiet 2>/dev/null
    cat "$work/time"
  done >"$work/times-$jobs"
  wall=$(cut -d' ' -f1 "$work/times-$jobs" | median)
  cpu=$(awk '{ print $2 + $3 }' "$work/times-$jobs" | median)
  rss=$(cut -d' ' -f4 "$work/times-$jobs" | median)
  rate=$(awk -v w="$wall" -v j="$jobs" 'BEGIN { printf "%.0f", 65536 / w / j }')
  echo "jobs $jobs: median wall ${wall} s, CPU ${cpu} s, peak memory $((rss / 1024)) MiB, ${rate} landblocks/s per core"
  eval "wall_$jobs=$wall"
done
awk -v a="$wall_1" -v b="$wall_2" 'BEGIN { printf "2 jobs take %.2f x the time of 1 job\n", b / a }'
