#!/usr/bin/env bash
# scenery-bake-determinism on the hostile worlds of make-hostile-world, each class at scales 1, 2
# and 4: wall time, peak memory against its bound (64 × the input + 64 MiB; for
# placed-everywhere, whose output is large by design, both runs' lines + 64 MiB), exit status
# (0 or 1, never a signal) and the time's growth from one scale to the next.
#
#   bench/hostile-worlds.sh [CLASS...]     (after: cmake --preset release && cmake --build --preset release)
set -uo pipefail
cd "$(dirname "$0")/.."
tool=build/release/apps/scenery-bake-determinism/scenery-bake-determinism
make_world=build/release/bench/make-hostile-world
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
classes=("$@")
[ ${#classes[@]} -gt 0 ] || mapfile -t classes < <("$make_world" --list)

printf '%-20s %5s %10s %8s %9s %9s %6s %s\n' class scale input wall "peak MiB" "bound MiB" status growth
for class in "${classes[@]}"; do
  previous=""
  for scale in 1 2 4; do
    world="$work/world"
    rm -rf "$world" "$work/out"
    input=$("$make_world" "$class" "$scale" "$world")
    limit=""
    [ "$class" = shared-scenes-large ] && limit="ulimit -v $((2 * 1024 * 1024));"
    bash -c "$limit exec /usr/bin/time -f '%e %M' -o '$work/time' env \
      OSTREVANE_PORTAL_DAT='$world/client_portal.dat' OSTREVANE_CELL_DAT='$world/client_cell_1.dat' \
      OSTREVANE_DETERMINISM_OUT='$work/out' '$tool'" >/dev/null 2>"$work/err"
    status=$?
    read -r wall rss < <(tail -n 1 "$work/time")
    bound=$(( (64 * input) / 1048576 + 64 ))
    if [ "$class" = placed-everywhere ] && [ -d "$work/out" ]; then
      bound=$(( $(du -sb "$work/out" | cut -f1) / 1048576 + 64 ))
    fi
    growth=""
    [ -n "$previous" ] && growth=$(awk -v a="$previous" -v b="$wall" 'BEGIN { if (a > 0) printf "x%.2f", b / a }')
    printf '%-20s %5s %10s %7ss %9s %9s %6s %s\n' "$class" "$scale" "$input" "$wall" \
      $((rss / 1024)) "$bound" "$status" "$growth"
    [ "$status" -le 1 ] || tail -n 3 "$work/err"
    previous=$wall
  done
done
