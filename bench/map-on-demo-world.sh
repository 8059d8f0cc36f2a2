#!/usr/bin/env bash
# Wall time and peak memory of ostrevane-scenery map on the demo world: the ring baked and drawn,
# the ring drawn from a bake and compared with another, and the overview of the whole full-size
# world. The median of several runs each.
#
#   bench/map-on-demo-world.sh [RUNS]     (after: cmake --preset release && cmake --build --preset release)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
build=build/release/apps
tool=$build/ostrevane-scenery/ostrevane-scenery
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/make-demo-world/make-demo-world" --full "$work/world" >/dev/null
archives=(--portal "$work/world/client_portal.dat" --cell "$work/world/client_cell_1.dat")
"$tool" bake "${archives[@]}" --out "$work/a" --quiet 2>/dev/null
cp -r "$work/a" "$work/b"
# One value changed in one landblock of the other bake.
sed -i '1s/"scale":[0-9]/"scale":9/' "$work/b/0xA9B4.scenery.jsonl"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
measure() {
  local name=$1
  shift
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" -o "$work/time" "$tool" map "${archives[@]}" "$@" 2>/dev/null
    cat "$work/time"
  done >"$work/times"
  local wall rss
  wall=$(cut -d' ' -f1 "$work/times" | median)
  rss=$(cut -d' ' -f2 "$work/times" | median)
  echo "$name: median of $runs runs: wall ${wall} s, peak memory $((rss / 1024)) MiB," \
    "$(stat -c %s "$work/map.svg") bytes of SVG"
}
measure "ring, baked" --out "$work/map.svg"
measure "ring, from a bake, compared" --bake "$work/a" --diff "$work/b" --out "$work/map.svg"
measure "whole world, overview" --area 0x0000:0xFFFF --out "$work/map.svg"
