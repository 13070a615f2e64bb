#!/usr/bin/env bash
# Times the sandbox against the sqlite3 command-line program on the same work:
#   1. 10,000 single-row INSERT statements (one transaction, then COMMIT);
#   2. a SELECT of 50,000 rows, printed to /dev/null.
# Each run starts from a database prepared beforehand (sandbox directory with
# the table, or an SQLite file with the same table); the preparation is not
# timed. Both use WAL journals with synchronous=NORMAL.
#
# sqlite3 runs each workload twice: plain (the headline ratio), and with the
# per-statement reporting the sandbox run does (.echo on: each statement
# printed; .changes on: the rows it changed; .timer on: its time).
#
#   bench/sandbox-vs-sqlite3.sh [QUILLMARK_CLI] [REPETITIONS]
#
# QUILLMARK_CLI defaults to build-rel/cli/quillmark-cli (a release build:
# cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release). The median of the
# repetitions (5 unless given) is reported with the ratio sandbox / sqlite3.
set -euo pipefail
cd "$(dirname "$0")/.."

cli=${1:-build-rel/cli/quillmark-cli}
reps=${2:-5}
inserts=10000
rows=50000

command -v sqlite3 >/dev/null || { echo "sqlite3 is not installed (scripts/setup.sh)" >&2; exit 2; }
[ -x "$cli" ] || { echo "no program $cli: build it first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---- The scripts ----
oracle_table="CREATE TABLE t (id NUMBER(10) PRIMARY KEY, name VARCHAR2(40), amount NUMBER(12,2), created DATE);"
sqlite_table="CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, amount REAL, created TEXT);"
# The sandbox keeps an Oracle table's primary key as an index of its own beside
# the rows (as Oracle does); INTEGER PRIMARY KEY above makes the key SQLite's
# row number instead, so that sqlite3 writes one B-tree per row where the
# sandbox writes two. This table makes sqlite3 write both, like the sandbox.
sqlite_table_same_layout="CREATE TABLE t (id NUMERIC NOT NULL, name TEXT, amount REAL, created TEXT, PRIMARY KEY (id));"
{
  for ((i = 1; i <= inserts; i++)); do
    echo "INSERT INTO t VALUES ($i, 'name $i', $i.25, DATE '2024-01-01');"
  done
  echo "COMMIT;"
} > "$work/inserts.sql"
{
  echo "BEGIN;"
  for ((i = 1; i <= inserts; i++)); do
    echo "INSERT INTO t VALUES ($i, 'name $i', $i.25, '2024-01-01 00:00:00');"
  done
  echo "COMMIT;"
} > "$work/inserts-sqlite.sql"
echo "SELECT * FROM big;" > "$work/select.sql"
echo "SELECT * FROM big;" > "$work/select-sqlite.sql"
for script in inserts-sqlite select-sqlite; do
  { printf '.echo on\n.changes on\n.timer on\n'; cat "$work/$script.sql"; } > "$work/$script-reporting.sql"
done

sqlite_pragmas="PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"

# A sandbox directory holding the table (and for the SELECT, its rows).
prepare_sandbox() {  # dir, statements
  mkdir -p "$1"
  printf '%s\n' "$2" > "$1.sql"
  "$cli" run "$1.sql" --connect "bench/bench@SANDBOX:$1" > /dev/null 2>&1
}
prepare_sqlite() {  # file, statements
  sqlite3 "$1" "$sqlite_pragmas $2" > /dev/null
}

# Milliseconds of one command line, output (and the progress on stderr) discarded.
time_ms() {
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

run_sqlite() {  # file, script
  sqlite3 -cmd "PRAGMA synchronous = NORMAL" "$1" < "$2"
}

ratio() {  # sandbox ms, sqlite3 ms
  awk -v s="$1" -v q="$2" 'BEGIN { printf (q > 0 ? "%.2f" : "n/a"), (q > 0 ? s / q : 0) }'
}

measure() {  # name, sandbox setup, sqlite setup, sandbox script, sqlite script, fresh each time (0/1)[, sqlite setup with the sandbox's layout]
  local name=$1 oracle_setup=$2 sqlite_setup=$3 oracle_script=$4 sqlite_script=$5 fresh=$6
  local layout_setup=${7:-}
  local reporting_script=${5%.sql}-reporting.sql
  local s_times=() q_times=() r_times=() l_times=()
  local dir="$work/$name-sandbox" file="$work/$name.db" layout_file="$work/$name-layout.db"
  for ((r = 1; r <= reps; r++)); do
    if [ "$fresh" = 1 ] || [ "$r" = 1 ]; then
      rm -rf "$dir" "$dir.sql" "$file" "$file-wal" "$file-shm"
      prepare_sandbox "$dir" "$oracle_setup"
      prepare_sqlite "$file" "$sqlite_setup"
    fi
    s_times+=("$(time_ms "$cli" run "$oracle_script" --connect "bench/bench@SANDBOX:$dir")")
    q_times+=("$(time_ms run_sqlite "$file" "$sqlite_script")")
    if [ "$fresh" = 1 ]; then
      rm -f "$file" "$file-wal" "$file-shm"
      prepare_sqlite "$file" "$sqlite_setup"
    fi
    r_times+=("$(time_ms run_sqlite "$file" "$reporting_script")")
    if [ -n "$layout_setup" ]; then
      rm -f "$layout_file" "$layout_file-wal" "$layout_file-shm"
      prepare_sqlite "$layout_file" "$layout_setup"
      l_times+=("$(time_ms run_sqlite "$layout_file" "$sqlite_script")")
    fi
  done
  local s q rq
  s=$(printf '%s\n' "${s_times[@]}" | median)
  q=$(printf '%s\n' "${q_times[@]}" | median)
  rq=$(printf '%s\n' "${r_times[@]}" | median)
  printf '%-28s sandbox %6s ms   sqlite3 %6s ms   ratio %s\n' "$name" "$s" "$q" "$(ratio "$s" "$q")"
  printf '%-28s sandbox %6s ms   sqlite3 %6s ms   ratio %s   (sqlite3 reporting each statement)\n' \
    "" "$s" "$rq" "$(ratio "$s" "$rq")"
  if [ -n "$layout_setup" ]; then
    local lq
    lq=$(printf '%s\n' "${l_times[@]}" | median)
    printf '%-28s sandbox %6s ms   sqlite3 %6s ms   ratio %s   (sqlite3, primary key as its own index)\n' \
      "" "$s" "$lq" "$(ratio "$s" "$lq")"
  fi
  echo "  runs (sandbox): ${s_times[*]}"
  echo "  runs (sqlite3): ${q_times[*]}"
  echo "  runs (sqlite3, reporting): ${r_times[*]}"
  [ -z "$layout_setup" ] || echo "  runs (sqlite3, primary key as its own index): ${l_times[*]}"
}

echo "$reps repetitions, median"
measure "insert-$inserts" "$oracle_table" "$sqlite_table" \
  "$work/inserts.sql" "$work/inserts-sqlite.sql" 1 "$sqlite_table_same_layout"
measure "select-$rows" \
  "CREATE TABLE big (id NUMBER, name VARCHAR2(40), amount NUMBER);
INSERT INTO big SELECT LEVEL, 'row ' || LEVEL, LEVEL / 2 FROM dual CONNECT BY LEVEL <= $rows;
COMMIT;" \
  "CREATE TABLE big (id INTEGER, name TEXT, amount REAL);
INSERT INTO big WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < $rows)
SELECT x, 'row ' || x, x / 2.0 FROM n;" \
  "$work/select.sql" "$work/select-sqlite.sql" 0
