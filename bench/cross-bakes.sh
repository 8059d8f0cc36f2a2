#!/usr/bin/env bash
# ostrevane-scenery bake on x86-64 against the same bake of the aarch64 and i686 builds under
# qemu-user: for each world and each maths, whether the files and manifest are the same bytes
# (diff -r), how many landblocks and lines drift when they are not, and the wall time of each
# bake. One job everywhere (a dynamically linked program that starts a thread hangs under some
# machines' qemu-user; these executables are static and need no such care, but one job keeps the
# times comparable).
#
#   bench/cross-bakes.sh [--full] [WORLD_DIR...]
#     (after: cmake --build --preset release, and cmake --build --preset aarch64 and i686)
# Each WORLD_DIR holds client_portal.dat and client_cell_1.dat; its ring and --all are baked.
# The demo world's ring is always baked; --full adds the full demo world (65,536 landblocks,
# about 700 MB per bake: only the manifests are compared, which hold every file's SHA-256).
set -euo pipefail
cd "$(dirname "$0")/.."
full=0
if [ "${1:-}" = "--full" ]; then
  full=1
  shift
fi
native=build/release/apps/ostrevane-scenery/ostrevane-scenery
demo=build/release/apps/make-demo-world/make-demo-world
declare -A emulated=(
  [aarch64]="qemu-aarch64 build/aarch64/apps/ostrevane-scenery/ostrevane-scenery"
  [i686]="qemu-i386 build/i686/apps/ostrevane-scenery/ostrevane-scenery"
)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# bake NAME WORLD AREA_ARGS... : every build's bake with both maths, compared with x86-64's.
bake() {
  local name=$1 world=$2
  shift 2
  for maths in portable system; do
    local args=(bake --maths "$maths" --jobs 1 --quiet --portal "$world/client_portal.dat"
      --cell "$world/client_cell_1.dat" "$@")
    local start end
    start=$(date +%s.%N)
    "$native" "${args[@]}" --out "$work/x86-64" 2>/dev/null
    end=$(date +%s.%N)
    local line
    line=$(printf '%s, %s: x86-64 %.2f s' "$name" "$maths" "$(echo "$end - $start" | bc)")
    for arch in aarch64 i686; do
      start=$(date +%s.%N)
      # shellcheck disable=SC2086
      ${emulated[$arch]} "${args[@]}" --out "$work/$arch" 2>/dev/null
      end=$(date +%s.%N)
      local verdict
      if [ "$full" -eq 1 ] && [ "$name" = "full demo world --all" ]; then
        cmp -s "$work/x86-64/manifest.tsv" "$work/$arch/manifest.tsv" && verdict=identical ||
          verdict="manifests differ"
      elif diff -r -q "$work/x86-64" "$work/$arch" >/dev/null; then
        verdict=identical
      else
        local drifted lines=0
        drifted=$("$native" diff "$work/x86-64" "$work/$arch" | grep -c '^LB ' || true)
        for file in "$work/x86-64"/0x*.scenery.jsonl; do
          lines=$((lines + $(diff "$file" "$work/$arch/$(basename "$file")" | grep -c '^<' || true)))
        done
        verdict="$drifted landblocks drifted, $lines lines differ"
      fi
      line+=$(printf '; %s %.2f s, %s' "$arch" "$(echo "$end - $start" | bc)" "$verdict")
      rm -rf "${work:?}/$arch"
    done
    echo "$line"
    rm -rf "${work:?}/x86-64"
  done
}

"$demo" "$work/demo" >/dev/null
bake "demo world ring" "$work/demo"
for world in "$@"; do
  bake "$(basename "$world") ring" "$world"
  bake "$(basename "$world") --all" "$world" --all
done
if [ "$full" -eq 1 ]; then
  "$demo" --full "$work/full" >/dev/null
  bake "full demo world --all" "$work/full" --all
fi
