#!/usr/bin/env bash
# Builds the campaign program (campaign.cpp) and runs it on both cores at the lowest priority:
#
#   run_campaign.sh exhaustive   atanf, then sinf and cosf, over every float (about 40 minutes
#                                on two cores)
#   run_campaign.sh random       10^8 atan2f pairs and 2 10^7 pow pairs (seeds 1 and 2)
#   run_campaign.sh near-midpoints
#                                pow on 2 10^5 constructed squares and square roots near
#                                midpoints and 257,024 bases next to 1 (one process)
#   run_campaign.sh              all three
#
# Logs and totals go to build/campaign/. Needs MPFR and GMP (libmpfr-dev). Not run by CI.
set -euo pipefail
cd "$(dirname "$0")/../../.."
out=build/campaign
mkdir -p "$out"
g++ -std=c++23 -O2 -ffp-contract=off -Isrc src/portable_maths/*.cpp \
  src/portable_maths/tools/campaign.cpp -lmpfr -lgmp -o "$out/campaign"

# Adds up the per-process lines "NAME: N checked, W not correctly rounded, A asymmetric".
total() {
  awk -v name="$1" '$1 == name":" { c += $2; w += $4; a += $8 }
    END { printf "%s total: %d checked, %d not correctly rounded, %d asymmetric\n", name, c, w, a }' \
    "${@:2}"
}

exhaustive() {
  local function=$1
  local start=$SECONDS
  nice -n 19 "$out/campaign" exhaustive "$function" 0 2 >"$out/$function.0.log" &
  nice -n 19 "$out/campaign" exhaustive "$function" 1 2 >"$out/$function.1.log" &
  wait
  echo "$function: $((SECONDS - start)) s on two processes"
}

random_pairs() {
  local function=$1 count=$2
  local start=$SECONDS
  nice -n 19 "$out/campaign" "$function" $((count / 2)) 1 >"$out/$function.0.log" &
  nice -n 19 "$out/campaign" "$function" $((count / 2)) 2 >"$out/$function.1.log" &
  wait
  echo "$function: $((SECONDS - start)) s on two processes"
}

what=${1:-all}
{
  if [ "$what" = exhaustive ] || [ "$what" = all ]; then
    exhaustive atanf
    total atanf "$out"/atanf.*.log
    exhaustive sincosf
    total sinf "$out"/sincosf.*.log
    total cosf "$out"/sincosf.*.log
  fi
  if [ "$what" = random ] || [ "$what" = all ]; then
    random_pairs atan2f 100000000
    total atan2f "$out"/atan2f.*.log
    random_pairs pow 20000000
    total pow "$out"/pow.*.log
  fi
  if [ "$what" = near-midpoints ] || [ "$what" = all ]; then
    nice -n 19 "$out/campaign" near-midpoints 100000 3 >"$out/near-midpoints.log"
    cat "$out/near-midpoints.log"
  fi
} | tee "$out/summary-$what.txt"
