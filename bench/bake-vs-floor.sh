#!/usr/bin/env bash
# ostrevane-scenery bake --all on the full-size demo world (65,536 landblocks) with 1 and 2 jobs,
# side by side with write-floor, which writes the same files with the same bytes the way the bake
# writes them and computes nothing: in one hyperfine run, each run into an emptied directory. The
# floor is write-floor's time less that of its loading alone (mapping the pack of the files'
# bytes, timed in the same run). Also timed: write-floor computing the SHA-256 of every file as
# well, which the bake's manifest holds (the floor of a bake with its manifest). Reports each
# time as a multiple of the floor, 2 jobs against 1, and the landblocks baked per second per core;
# then the bake's peak memory.
#
#   bench/bake-vs-floor.sh [RUNS] [OUT_PARENT]
#     (after: cmake --preset release && cmake --build --preset release)
# OUT_PARENT (default: a temporary directory) is where the ~700 MB of files go; a tmpfs such as
# /dev/shm takes the disk out of the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
build=build/release
work=$(mktemp -d)
out_parent=${2:-$work}
out="$out_parent/ostrevane-bake-vs-floor"
trap 'rm -rf "$work" "$out"' EXIT

"$build/apps/make-demo-world/make-demo-world" --full "$work/world" >/dev/null
scenery="$build/apps/ostrevane-scenery/ostrevane-scenery"
bake="$scenery bake --portal $work/world/client_portal.dat --cell $work/world/client_cell_1.dat --all --quiet --out $out"
# The floor's bytes: one bake's files, packed once beside the world.
$bake --jobs 1 2>/dev/null
"$build/bench/write-floor" pack "$out" "$work/pack"
floor="$build/bench/write-floor write $work/pack $out"

hyperfine --style basic --warmup 1 --runs "$runs" --prepare "rm -rf $out" \
  --export-json "$work/times.json" \
  -n load "$build/bench/write-floor load $work/pack" -n write-floor "$floor" \
  -n "with digests" "$build/bench/write-floor write-and-digest $work/pack $out" \
  -n "1 job" "$bake --jobs 1" -n "2 jobs" "$bake --jobs 2"

python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
cpu = lambda r: r["user"] + r["system"]
load, write = results["load"], results["write-floor"]
floor = write["median"] - load["median"]
print(f"floor        median {floor:6.3f} s  (write-floor {write['median']:.3f} s less its loading"
      f" {load['median']:.3f} s);  CPU {cpu(write) - cpu(load):6.3f} s")
for name, cores in (("with digests", 1), ("1 job", 1), ("2 jobs", 2)):
    r = results[name]
    if name == "with digests":
        r = dict(r, median=r["median"] - load["median"], user=r["user"] - load["user"],
                 system=r["system"] - load["system"])
    print(f"{name:12} median {r['median']:6.3f} s  ±{r['stddev']:5.3f}  = {r['median'] / floor:4.2f} × floor;"
          f"  CPU {cpu(r):6.3f} s;  {65536 / r['median'] / cores:8.0f} landblocks/s per core")
print(f"2 jobs take {results['2 jobs']['median'] / results['1 job']['median']:.2f} × the time of 1 job")
PY

for jobs in 1 2; do
  rm -rf "$out"
  /usr/bin/time -f "%M" -o "$work/rss" $bake --jobs "$jobs" 2>/dev/null
  echo "$jobs job(s): peak memory $(($(cat "$work/rss") / 1024)) MiB"
done
