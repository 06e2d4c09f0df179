#!/usr/bin/env bash
# The whole program on a large tree: its first copy and its run with nothing changed, unattended
# ("tsumiki /t=scale /s" with no display, in a prepared copy of the program folder), against
# `rsync -a` (and `cp -a` for the first copy), in alternating rounds; wall time, processor time
# (user + system) and peak resident memory. Not part of ctest. See bench/README.md.
#
#   bench/run_scale.sh [WORKDIR]   (default /tmp/tsumiki-bench; shares its trees with run.sh)
#   TREE=million|small             (default million) 1,000,000 empty files in 10,000 directories,
#                                  or the 100,000-file tree of run.sh
#   DIST=<program folder>          (default: build/dist beside bench/)
#   DIST_B=<program folder>        a second build timed in the same rounds (e.g. the one before a change)
#   DIST_C=<program folder>        a third one
#   FLOOR=<floor_walk>             (default: build/bench/floor_walk) timed with the no-change runs when
#                                  built: both trees read and every entry's status taken, nothing else
#   ROUNDS=<n>                     (default 3) rounds; medians are shown
#   SETTLE=<seconds>               (default 35) pause after deleting many files before timing again
#   SECTIONS="1 2"                 1: first copy into empty destinations, 2: nothing changed
#   GENERATE_ONLY=1                only generate the tree
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
DIST=${DIST:-$HERE/../build/dist}
DIST_B=${DIST_B:-}
DIST_C=${DIST_C:-}
FLOOR=${FLOOR:-$HERE/../build/bench/floor_walk}
WORK=${1:-/tmp/tsumiki-bench}
TREE=${TREE:-million}
ROUNDS=${ROUNDS:-3}
SETTLE=${SETTLE:-35}
SECTIONS=${SECTIONS:-1 2}

for tool in rsync cp python3 /usr/bin/time; do
  command -v $tool >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

mkdir -p "$WORK"
RESULTS=$WORK/results-scale-$TREE.txt
OUT=$WORK/out-scale-$TREE
: > "$RESULTS"
source "$HERE/common.sh"
case $TREE in
  million) SRC=$WORK/million; make_million_tree "$SRC" ;;
  small) SRC=$WORK/small; make_small_tree "$SRC" ;;
  *) echo "TREE is million or small" >&2; exit 2 ;;
esac
[ "${GENERATE_ONLY:-0}" = 1 ] && { echo "tree ready in $SRC"; exit 0; }

# The program folders: labels A (DIST) and, when given, B (DIST_B) and C (DIST_C).
LABELS=(A)
declare -A FOLDER=([A]=$DIST)
if [ -n "$DIST_B" ]; then LABELS+=(B); FOLDER[B]=$DIST_B; fi
if [ -n "$DIST_C" ]; then LABELS+=(C); FOLDER[C]=$DIST_C; fi
for l in "${LABELS[@]}"; do
  [ -x "${FOLDER[$l]}/tsumiki" ] || { echo "no program in ${FOLDER[$l]}: cmake --build build --target tsumiki" >&2; exit 1; }
  make_program_folder "${FOLDER[$l]}" "$WORK/program-scale-$l" scale "$SRC" "$OUT/$l"
done

# "wall_ms cpu_ms peak_rss_kib" of a command (its output discarded).
TIMEFILE=$WORK/.time-scale
measure() {
  local rc=0
  /usr/bin/time -f "%e %U %S %M" -o "$TIMEFILE" "$@" > /dev/null 2>&1 || rc=$?
  [ "$rc" = 0 ] || note_failure "$rc" "$@"
  awk '{ printf "%d %d %d\n", $1 * 1000, ($2 + $3) * 1000, $4 }' "$TIMEFILE"
}
# The unattended run as cron would start it: no display at all.
program() { measure env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$WORK/program-scale-$1/tsumiki" "/t=scale" /s; }
rsync_a() { measure bash -c "rsync -a '$SRC/' '$OUT/rs/' && sync -f '$OUT/rs'"; }
cp_a() { measure bash -c "cp -a '$SRC' '$OUT/cp' && sync -f '$OUT/cp'"; }
fresh() { rm -rf "$OUT"; mkdir -p "$OUT"; for l in "${LABELS[@]}"; do mkdir -p "$OUT/$l"; done; sync; sleep "$SETTLE"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

# The runs of one section, in an order that rotates from round to round; W, C and M collect the
# wall, processor and memory figures of each runner.
declare -A W C M
run_rounds() {
  local section=$1; shift
  local runners=("$@") n=$# i k r wall cpu rss
  for r in "${runners[@]}"; do W[$r]=""; C[$r]=""; M[$r]=""; done
  for i in $(seq "$ROUNDS"); do
    # Both trees' entries come from the cache, as in a run that follows the last one.
    if [ "$section" = first ]; then fresh; warm "$SRC"; else warm "$SRC" "$OUT"; fi
    for k in $(seq 0 $((n - 1))); do
      r=${runners[$(( (i + k) % n ))]}
      case $r in
        rsync) read -r wall cpu rss < <(rsync_a) ;;
        cp) read -r wall cpu rss < <(cp_a) ;;
        floor) read -r wall cpu rss < <(measure "$FLOOR" "$SRC" "$OUT/A") ;;
        *) read -r wall cpu rss < <(program "$r") ;;
      esac
      W[$r]+=" $wall"; C[$r]+=" $cpu"; M[$r]+=" $rss"
      # A first copy leaves work for the disk that whatever runs next would pay for.
      if [ "$section" = first ]; then sync; sleep 5; warm "$SRC"; fi
    done
  done
  for r in "${runners[@]}"; do
    # shellcheck disable=SC2086
    say "  $r: wall $(median ${W[$r]}) ms, cpu $(median ${C[$r]}) ms, peak rss $(( $(median ${M[$r]}) / 1024 )) MiB   (wall:${W[$r]}; cpu:${C[$r]}; rss KiB:${M[$r]})"
  done
  for r in "${runners[@]}"; do
    case $r in rsync|cp) continue ;; esac
    # shellcheck disable=SC2086
    say "  $r / rsync -a: wall $(ratio $(median ${W[$r]}) $(median ${W[rsync]})), cpu $(ratio $(median ${C[$r]}) $(median ${C[rsync]}))"
  done
}

files=$(find "$SRC" -type f | wc -l)
say "# $(date -u '+%Y-%m-%d %H:%M UTC') on $(uname -n): $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $(df -T "$WORK" | awk 'NR==2 {print $2}') at $WORK"
say "# tree $SRC: $files files; rounds: $ROUNDS (medians); A = $DIST${DIST_B:+, B = $DIST_B}${DIST_C:+, C = $DIST_C}"

if [[ " $SECTIONS " == *" 1 "* ]]; then
  say "first copy into empty destinations:"
  run_rounds first cp rsync "${LABELS[@]}"
fi
if [[ " $SECTIONS " == *" 2 "* ]]; then
  # The destinations of a first copy; made now when section 1 did not run.
  for l in "${LABELS[@]}"; do [ -d "$OUT/$l" ] || { mkdir -p "$OUT/$l"; program "$l" > /dev/null; }; done
  [ -d "$OUT/rs" ] || rsync_a > /dev/null
  say "nothing changed:"
  if [ -x "$FLOOR" ]; then run_rounds nochange rsync floor "${LABELS[@]}"; else run_rounds nochange rsync "${LABELS[@]}"; fi
  say "  load after: $(cut -d' ' -f1-3 /proc/loadavg)"
fi
report_failures
