#!/usr/bin/env bash
# scenery-bake-determinism on a world as large as a real one, side by side with the floor of
# opening its archives block by block (directory-floor: one positioned read per directory block,
# nothing parsed), in one hyperfine run; reports the tool's time as a multiple of the floor's.
# Also timed: opening both archives alone (ostrevane-dat info on each).
#
#   bench/tool-vs-floor.sh [RUNS]     (after: cmake --preset release && cmake --build --preset release)
#   TMPDIR=/dev/shm bench/tool-vs-floor.sh
#
# The world and the tool's output files go to a fresh directory of mktemp, so under TMPDIR: on a
# busy disk the tool's time is mostly the writing of its 338 files, in memory it is its work.
#
# The world comes from make-big-world: the full demo world, its cell archive enlarged to about
# 317,000 entries and 120 MB in blocks of 256 bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
build=build/release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/make-big-world" "$work/world"
portal="$work/world/client_portal.dat"
cell="$work/world/client_cell_1.dat"
export OSTREVANE_PORTAL_DAT="$portal"
export OSTREVANE_CELL_DAT="$cell"
export OSTREVANE_DETERMINISM_OUT="$work/out"
"$build/bench/directory-floor" "$portal" "$cell"

hyperfine --style basic --warmup 3 --runs "$runs" --export-json "$work/times.json" \
  -n tool "$build/apps/scenery-bake-determinism/scenery-bake-determinism 2>/dev/null" \
  -n floor "$build/bench/directory-floor $portal $cell 2>/dev/null" \
  -n open "$build/apps/ostrevane-dat/ostrevane-dat info $portal >/dev/null && $build/apps/ostrevane-dat/ostrevane-dat info $cell >/dev/null"

python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
floor = results["floor"]
cpu = lambda r: r["user"] + r["system"]
for name in ("tool", "floor", "open"):
    r = results[name]
    print(f"{name:6} median {r['median'] * 1000:8.1f} ms  ±{r['stddev'] * 1000:6.1f} ms"
          f"  = {r['median'] / floor['median']:5.2f} × floor;"
          f"  CPU {cpu(r) * 1000:6.1f} ms = {cpu(r) / cpu(floor):5.2f} × floor")
PY
