# Shared by the benchmark scripts (sourced, not run). Needs WORK and RESULTS set.

say() { echo "$*" | tee -a "$RESULTS"; }
# Reads trees so that the runs compared next start from a warm cache.
warm() { tar cf - "$@" 2>/dev/null | cat > /dev/null; }
# A command that fails makes every figure doubtful (a copy that failed is fast): it is reported at
# once and again at the end (see report_failures).
note_failure() { echo "FAILED (exit $1): ${*:2}" | tee -a "$RESULTS" >&2; : > "$WORK/.failed"; }
report_failures() {
  [ -e "$WORK/.failed" ] || return 0
  rm -f "$WORK/.failed"
  say "SOME COMMANDS FAILED (see above): these figures are not valid"
  return 1
}
rm -f "$WORK/.failed"
# Milliseconds taken by a command (its output discarded).
ms() {
  local s e rc=0; s=$(date +%s%N); "$@" > /dev/null 2>&1 || rc=$?; e=$(date +%s%N)
  [ "$rc" = 0 ] || note_failure "$rc" "$@"
  echo $(( (e - s) / 1000000 ))
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# Runs a copy command, then flushes the file system of its destination (the last argument) to the
# disk. The engine ends every task of a run with that flush (syncfs), so every command it is compared
# with pays for it too.
flushed() { "$@" && sync -f "${@: -1}"; }
# Empties the page cache (root only), so that what is read next comes from the disk.
drop_caches() { sync && echo 3 > /proc/sys/vm/drop_caches; }

# The tree of 100,000 small files (100-2,000 bytes) in 5,000 directories, made once and kept.
make_small_tree() {
  [ -d "$1" ] && return 0
  echo "generating $1"
  python3 - "$1" <<'PY'
import os, sys, random
root = sys.argv[1]; rnd = random.Random(1)
for d in range(5000):
    p = os.path.join(root, "d%02d" % (d // 100), "sub%04d" % d)
    os.makedirs(p)
    for f in range(20):
        with open(os.path.join(p, "file%02d.txt" % f), "wb") as fh:
            fh.write(os.urandom(rnd.randint(100, 2000)))
PY
}

# The tree of 1,000,000 empty files in 10,000 directories (100 groups of 100), made once and kept:
# what the listings cost per file, with no content to copy.
make_million_tree() {
  [ -d "$1" ] && return 0
  echo "generating $1"
  python3 - "$1.part" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(10000):
    p = os.path.join(root, "d%02d" % (d // 100), "sub%04d" % d)
    os.makedirs(p)
    for f in range(100):
        os.close(os.open(os.path.join(p, "file%03d.txt" % f), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644))
PY
  # Renamed into place only when complete, so an interrupted generation is not taken for the tree.
  mv "$1.part" "$1"
}

# A copy of the program folder DIST in PROG with one task list NAME whose task copies SRC into DST
# (subdirectories, no mirroring, no verification, log kept): what an unattended "/t=NAME /s" runs.
make_program_folder() {
  local dist=$1 prog=$2 name=$3 src=$4 dst=$5
  rm -rf "$prog"
  mkdir -p "$prog"
  cp -a "$dist/." "$prog/"
  rm -f "$prog"/*.ini "$prog"/*.log
  python3 - "$prog" "$name" "$src" "$dst" <<'PY'
import os, sys
prog, name, src, dst = sys.argv[1:5]
def write(file, text):
    with open(os.path.join(prog, file), "wb") as f:
        f.write(b"\xff\xfe" + text.replace("\n", "\r\n").encode("utf-16-le"))
write(name + ".ini", "[General]\nTaskListName=%s\nSaveLog=1\nAddDateStr=0\nTaskCount=1\n\n"
      "[Task0]\nSrcPath=%s\nDstPath=%s\nIncludingSubDirs=1\nMirroring=0\nVerifying=0\nEnabled=1\n"
      "ExcludedItemCount=0\n\n" % (name, src, dst))
write("tsumiki.ini", "[TaskListManager]\nTaskListCount=1\nTaskList0=%s\n\n" % os.path.join(prog, name + ".ini"))
PY
}
