#!/usr/bin/env bash
# Whole-process CPU times (user + system, as bash's time reports them) of three everyday
# runs against the programs they are measured by:
#   1. quillmark-cli list of the script corpus concatenated 19 times (8 MB)
#      against wc -l of the same file;
#   2. quillmark-cli run of a one-line query on SANDBOX:MEMORY against
#      sqlite3 :memory: 'select 1';
#   3. quillmark-cli run of 10,000 single-row INSERTs (and a COMMIT) on
#      SANDBOX:MEMORY against sqlite3 :memory: reading the same INSERTs with
#      .read (a table of the same columns, one transaction).
# The programs run in turn, REPETITIONS times each after one unmeasured run;
# the medians (ms) and their ratio are printed. Output goes to /dev/null.
#
#   bench/memory-and-list.sh [QUILLMARK_CLI] [REPETITIONS] [CORPUS_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

cli=${1:-build-bench/cli/quillmark-cli}
reps=${2:-7}
corpus=${3:-../shared/corpus}

command -v sqlite3 >/dev/null || { echo "sqlite3 is not installed (scripts/setup.sh)" >&2; exit 2; }
[ -x "$cli" ] || { echo "no program $cli: build it first (scripts/build.sh bench)" >&2; exit 2; }
[ -d "$corpus" ] || { echo "no script corpus at $corpus" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files=$(find "$corpus" -name '*.sql' | sort)
for ((i = 0; i < 19; i++)); do
  # shellcheck disable=SC2086
  cat $files
done > "$work/corpus8.sql"
echo "select 1 from dual;" > "$work/one.sql"
{
  echo "CREATE TABLE t (id NUMBER(10) PRIMARY KEY, name VARCHAR2(40), amount NUMBER(12,2), created DATE);"
  for ((i = 1; i <= 10000; i++)); do
    echo "INSERT INTO t VALUES ($i, 'name $i', $i.25, DATE '2024-01-01');"
  done
  echo "COMMIT;"
} > "$work/inserts.sql"
{
  echo "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, amount REAL, created TEXT);"
  echo "BEGIN;"
  for ((i = 1; i <= 10000; i++)); do
    echo "INSERT INTO t VALUES ($i, 'name $i', $i.25, '2024-01-01 00:00:00');"
  done
  echo "COMMIT;"
} > "$work/inserts-sqlite.sql"

# CPU milliseconds (user + system) of one command line.
cpu_ms() {
  local TIMEFORMAT='%3U %3S'
  { time "$@" > /dev/null 2>&1 || true; } 2> "$work/time"
  awk '{ printf "%d\n", ($1 + $2) * 1000 + 0.5 }' "$work/time"
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

compare() {  # name, then the two command lines separated by --
  local name=$1
  shift
  local a=() b=() in_b=0
  for word in "$@"; do
    if [ "$word" = "--" ]; then in_b=1; elif [ $in_b = 0 ]; then a+=("$word"); else b+=("$word"); fi
  done
  cpu_ms "${a[@]}" > /dev/null
  cpu_ms "${b[@]}" > /dev/null
  local ta=() tb=()
  for ((r = 1; r <= reps; r++)); do
    ta+=("$(cpu_ms "${a[@]}")")
    tb+=("$(cpu_ms "${b[@]}")")
  done
  local ma mb
  ma=$(printf '%s\n' "${ta[@]}" | median)
  mb=$(printf '%s\n' "${tb[@]}" | median)
  printf '%-24s quillmark-cli %6s ms   against %6s ms   ratio %s\n' "$name" "$ma" "$mb" \
    "$(awk -v a="$ma" -v b="$mb" 'BEGIN { printf (b > 0 ? "%.2f" : "n/a"), (b > 0 ? a / b : 0) }')"
}

echo "$reps repetitions, median CPU time; load average $(cut -d' ' -f1-3 /proc/loadavg)"
compare "list 8 MB / wc -l" "$cli" list "$work/corpus8.sql" -- wc -l "$work/corpus8.sql"
compare "one line / sqlite3" "$cli" run "$work/one.sql" --connect bench/bench@SANDBOX:MEMORY \
  -- sqlite3 :memory: "select 1"
compare "10,000 INSERTs / sqlite3" "$cli" run "$work/inserts.sql" --connect bench/bench@SANDBOX:MEMORY \
  -- sqlite3 :memory: ".read $work/inserts-sqlite.sql"
