#!/usr/bin/env bash
# Builds the parse fuzzer (build-fuzz/) and runs it, niced, as one job on a
# working corpus under /tmp (nothing is written into the repository):
#   - the hand-written seeds of fuzz/seeds,
#   - the real scripts *.sql under ../shared/corpus (copied, when present),
#   - with --long-lines: 10 MB lines generated here (kept in the corpus even
#     without new coverage, so they are mutated too), and -max_len 12 MB.
#
#   fuzz/run-parse-fuzzer.sh [--long-lines] [SECONDS]     (default 660 s)
#
# Findings (crash-*, timeout-*, oom-*, leak-*) land in $QM_FUZZ_WORK/artifacts/
# (default /tmp/qm-fuzz); replay one with build-fuzz/fuzz/qm-parse-fuzzer FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

longLines=0
seconds=660
for arg in "$@"; do
  case "$arg" in
    --long-lines) longLines=1 ;;
    ''|*[!0-9]*) echo "usage: $0 [--long-lines] [SECONDS]" >&2; exit 2 ;;
    *) seconds=$arg ;;
  esac
done

scripts/build.sh fuzz

work=${QM_FUZZ_WORK:-/tmp/qm-fuzz}
corpusDir=${QM_CORPUS_DIR:-../shared/corpus}
mkdir -p "$work/corpus" "$work/seeds" "$work/artifacts"
cp fuzz/seeds/* "$work/seeds/"
if [ -d "$corpusDir" ]; then
  find "$corpusDir" -type f -name '*.sql' -print0 |
    while IFS= read -r -d '' file; do
      name=${file#"$corpusDir"/}
      cp "$file" "$work/seeds/shared_${name//\//_}"
    done
fi

maxLen=262144
if [ "$longLines" = 1 ]; then
  maxLen=12582912
  mkdir -p "$work/long"
  python3 - "$work/long" <<'PY'
import os, random, sys
out = sys.argv[1]
mb = 10 * 1024 * 1024
rng = random.Random(1)
def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
# One word of 10 MB in a statement, no line break.
write("word_line.sql", b"SELECT " + b"x" * mb + b" FROM dual;")
# 10 MB of every byte value except CR and LF, no line break.
write("bytes_line.bin", bytes(b for b in rng.randbytes(mb) if b not in (10, 13)))
# A 10 MB line of SQL with quotes, comments and Cyrillic, then short lines.
piece = b"SELECT 1, 'a -- b', q'[/* c */]' /* \xc0\xe1\xe2 */ FROM dual UNION ALL "
write("sql_line_then_lines.sql",
      piece * (mb // len(piece)) + b"SELECT 2 FROM dual;\n" + b"select 3 from dual;\n" * 2000)
# An unclosed "/*" before a 10 MB line.
write("unclosed_comment_line.sql", b"select 1 from dual;\n/* open\n" + b"- " * (mb // 2))
PY
fi

dirs=("$work/corpus" "$work/seeds")
extra=()
if [ "$longLines" = 1 ]; then
  # The long lines add no coverage of their own; keep them so they get mutated.
  dirs+=("$work/long")
  extra+=(-keep_seed=1)
fi
exec nice -n 15 build-fuzz/fuzz/qm-parse-fuzzer \
  -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len="$maxLen" \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "${extra[@]}" \
  "${dirs[@]}"
