#!/usr/bin/env bash
# Wall time and peak memory of ostrevane-scenery diff on two bakes of the full-size demo world
# (every landblock of the 256 × 256 world: 65,536 files a side): with manifests on both sides,
# with --verify, and without manifests. The median of several runs each.
#
#   bench/diff-on-full-world.sh [RUNS]     (after: cmake --preset release && cmake --build --preset release)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=build/release/apps
tool=$build/ostrevane-scenery/ostrevane-scenery
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/make-demo-world/make-demo-world" --full "$work/world" >/dev/null
for side in one two; do
  "$tool" bake --portal "$work/world/client_portal.dat" --cell "$work/world/client_cell_1.dat" \
    --all --quiet --out "$work/$side"
done
echo "each bake: $(ls "$work/one" | wc -l) files, $(du -sm "$work/one" | cut -f1) MB"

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
  echo "$label: wall ${wall} s, peak memory $((rss / 1024)) MiB; $(tail -n 1 "$work/report")"
}

measure "manifests" "$work/one" "$work/two"
measure "manifests, --verify" --verify "$work/one" "$work/two"
measure "manifests, --json" --json "$work/one" "$work/two"
mv "$work/one/manifest.tsv" "$work/one.manifest.tsv"
mv "$work/two/manifest.tsv" "$work/two.manifest.tsv"
measure "no manifests" "$work/one" "$work/two"
