#!/usr/bin/env bash
# Wall time and peak memory of ostrevane-scenery diff on two bakes of the full-size demo world
# (every landblock of the 256 × 256 world: 65,536 files a side): with manifests on both sides
# (every file read and checked, the default), with --trust-manifests (manifests alone), and
# without manifests (as the determinism tool's run1 and run2). The median of several runs each.
#
#   BUILD=build/debug bench/diff-on-full-world.sh [RUNS]   for a debug build
#
#   bench/diff-on-full-world.sh [RUNS]     (after: cmake --preset release && cmake --build --preset release)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=${BUILD:-build/release}/apps
tool=$build/ostrevane-scenery/ostrevane-scenery
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/make-demo-world/make-demo-world" --full "$work/world" >/dev/null
for side in run1 run2; do
  "$tool" bake --portal "$work/world/client_portal.dat" --cell "$work/world/client_cell_1.dat" \
    --all --quiet --out "$work/$side"
done
echo "each bake: $(ls "$work/run1" | wc -l) files, $(du -sm "$work/run1" | cut -f1) MB"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# measure LABEL ARGS...: the median wall time and peak memory of `diff ARGS...`.
measure() {
  local label=$1
  shift
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" -o "$work/time" "$tool" diff "$@" >"$work/report" || true
    cat "$work/time"
  done >"$work/times"
  local wall rss
  wall=$(cut -d' ' -f1 "$work/times" | median)
  rss=$(cut -d' ' -f2 "$work/times" | median)
  echo "$label: wall ${wall} s, peak memory $((rss / 1024)) MiB; $(head -n 1 "$work/report")"
}

measure "manifests, every file read" "$work/run1" "$work/run2"
measure "manifests, --json" --json "$work/run1" "$work/run2"
measure "manifests, --trust-manifests" --trust-manifests "$work/run1" "$work/run2"
mv "$work/run1/manifest.tsv" "$work/run1.manifest.tsv"
mv "$work/run2/manifest.tsv" "$work/run2.manifest.tsv"
measure "no manifests (determinism runs)" "$work/run1" "$work/run2"
