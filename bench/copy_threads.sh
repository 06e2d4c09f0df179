#!/usr/bin/env bash
# First copies by the engine with a given number of copy threads, against cp -a, interleaved and in
# rotating order: what the number of threads of bench/README.md ("Copies in parallel") was chosen
# from. Uses the trees of bench/run.sh (generated there if missing). Not part of ctest.
#
#   bench/copy_threads.sh [WORKDIR]   (default /tmp/tsumiki-bench)
#   BUILD=<build dir>                 with engine_bench (default: build, beside bench/)
#   THREADS="1 2 3 4 6 8"             the thread counts to compare
#   TREE=small|large|mixed            which tree to copy (default small)
#   ROUNDS=<n>                        (default 3) medians are printed
#   SETTLE=<seconds>                  (default 35) pause after deleting the copies of a round
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-$HERE/../build}
ENGINE=$BUILD/bench/engine_bench
WORK=${1:-/tmp/tsumiki-bench}
ROUNDS=${ROUNDS:-3}
SETTLE=${SETTLE:-35}
THREADS=${THREADS:-1 2 3 4 6 8}
TREE=${TREE:-small}
OUT=$WORK/out-threads
RESULTS=$WORK/threads.txt
: > "$RESULTS"

source "$HERE/common.sh"
SRC=$WORK/$TREE
[ -d "$SRC" ] || GENERATE_ONLY=1 BUILD="$BUILD" "$HERE/run.sh" "$WORK" > /dev/null
[ -x "$ENGINE" ] || { echo "build engine_bench first: cmake --build $BUILD --target engine_bench" >&2; exit 1; }

say "# $(date -u '+%Y-%m-%d %H:%M UTC') on $(uname -n): $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), tree $TREE, rounds $ROUNDS (medians in ms)"
variants=(cp $THREADS)
declare -A times
for i in $(seq "$ROUNDS"); do
  rm -rf "$OUT"; mkdir -p "$OUT"; sync; sleep "$SETTLE"; warm "$SRC"
  n=${#variants[@]}
  for k in $(seq 0 $((n - 1))); do
    v=${variants[$(( (i + k) % n ))]}
    if [ "$v" = cp ]; then
      t=$(ms flushed cp -a "$SRC" "$OUT/cp")
    else
      mkdir -p "$OUT/t$v"
      t=$(ms "$ENGINE" "$SRC" "$OUT/t$v" --copy-threads "$v")
    fi
    times[$v]="${times[$v]:-} $t"
    sync; sleep 5; warm "$SRC"
  done
  say "round $i: $(for v in "${variants[@]}"; do printf '%s=%s ' "$v" "${times[$v]##* }"; done)(load $(cut -d' ' -f1 /proc/loadavg))"
done
C=$(median ${times[cp]})
line="cp -a $C"
for v in $THREADS; do
  T=$(median ${times[$v]})
  line="$line, $v thread(s) $T ($(awk -v a="$T" -v b="$C" 'BEGIN { printf "%.2f", a / b }'))"
done
say "medians: $line"
rm -rf "$OUT"
report_failures
