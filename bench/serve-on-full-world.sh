#!/usr/bin/env bash
# ostrevane-scenery serve on the full demo world (65,536 landblocks, baked on demand): the time of
# the first overview (the zoom 0 tile, right after the start), each zoom's tile cold and cached,
# the load test (bench/serve_load.cpp: 8 clients, 10,000 tile requests on 127.0.0.1), and the
# server's peak memory under its bounded caches. Only 127.0.0.1 is ever asked; the server is
# stopped at the end.
#
#   bench/serve-on-full-world.sh      (after: cmake --preset release && cmake --build --preset release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
tool=$build/apps/ostrevane-scenery/ostrevane-scenery
work=$(mktemp -d)
server=
cleanup() {
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/apps/make-demo-world/make-demo-world" --full "$work/world" >/dev/null
start_server() {
  "$tool" serve --portal "$work/world/client_portal.dat" --cell "$work/world/client_cell_1.dat" \
    --listen 127.0.0.1:0 "$@" >"$work/url" 2>"$work/log" &
  server=$!
  for _ in $(seq 100); do
    [ -s "$work/url" ] && break
    sleep 0.1
  done
  url=$(head -n1 "$work/url")
  port=${url##*:}
  port=${port%/}
}
stop_server() {
  kill "$server"
  wait "$server" 2>/dev/null || true
  server=
}
seconds() { curl -s -o /dev/null -w '%{time_total}' --max-time 120 "${url%/}$1"; }

start_server
echo "first overview (zoom 0, right after the start): $(seconds /tiles/density/0/0/0.png) s"
echo "zoom  tile                         cold (s)  cached (s)"
for z in 0 1 2 3 4 5 6 7 8 9 10 11; do
  # the tile at the world's middle, on the height layer (the density one at zoom 0 is drawn)
  side=$((1 << z))
  path="/tiles/height/$z/$((side / 2))/$((side / 2)).png"
  cold=$(seconds "$path")
  cached=$(seconds "$path")
  printf '%4d  %-28s %8s  %10s\n' "$z" "$path" "$cold" "$cached"
done
stop_server

# The load test on a fresh server, so that its tiles start cold.
start_server
"$build/bench/serve-load" "$port" 8 10000 500
echo "server peak memory: $(awk '/VmHWM/ { print int($2 / 1024) " MiB" }' "/proc/$server/status")"
stop_server
