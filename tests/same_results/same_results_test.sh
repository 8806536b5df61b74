#!/usr/bin/env bash
# The Windows program under Wine and the Linux program give the same bytes:
# simulate --no-plot writes the same trace.csv on the defaults, on Euler, and
# on another gain and start pose; eval --batch --hex answers a few thousand
# inputs per chart (hex floats, decimals, zeros of both signs, subnormals,
# huge values, NaN and Inf) with the same lines; query answers and a debugger
# session are the same. Prints what it compared, also
# into SCRATCH_DIR/summary.txt.
#   same_results_test.sh LINUX_VARNHOLT WINDOWS_VARNHOLT_EXE WINE SCRATCH_DIR
set -euo pipefail
linux=$1 windows=$2 wine=$3 scratch=$4
rm -rf "$scratch"
mkdir -p "$scratch"
failures=0
exec > >(tee "$scratch/summary.txt")

same() {  # what, linux file, windows file
  if cmp -s "$2" "$3"; then
    echo "same: $1 ($(wc -l <"$2") lines, $(wc -c <"$2") bytes)"
  else
    echo "DIFFERENT: $1: $(cmp "$2" "$3" 2>&1 | head -1)"
    diff <(head -c 2000000 "$2") <(head -c 2000000 "$3") | head -6
    failures=$((failures + 1))
  fi
}

runs=("defaults:" "euler:--solver euler" "gain and start pose:--gain 7.5 --q0 0.3,-1.2,2.5")
for run in "${runs[@]}"; do
  name=${run%%:*} args=${run#*:} dir=$scratch/${name// /-}
  # shellcheck disable=SC2086  # the options are words
  "$linux" simulate --no-plot $args --out "$dir/linux" >"$dir.linux.log"
  # shellcheck disable=SC2086
  "$wine" "$windows" simulate --no-plot $args --out "$dir/windows" >"$dir.windows.log"
  same "simulate $name: trace.csv" "$dir/linux/trace.csv" "$dir/windows/trace.csv"
done

# The model's answers to the tools, as text and as JSON.
queries=("--json sf_get_check_sum" "sf_get_check_sum chart 2"
         "get_autoinheritance_info Varnholt 2 kxvSXqfA7NvGRuPcpCFCTG"
         "--json get_eml_resolved_functions_info Varnholt 2" "--json sf_debug_api machines")
for q in "${queries[@]}"; do
  # shellcheck disable=SC2086
  "$linux" query $q >>"$scratch/query.linux"
  # shellcheck disable=SC2086
  "$wine" "$windows" query $q >>"$scratch/query.windows"
done
same "query, ${#queries[@]} commands" "$scratch/query.linux" "$scratch/query.windows"

# A debugger session from a commands file: breakpoints, stepping, reading and
# writing variables, coverage.
printf '%s\n' "break c2 30" "break c3 entry" run where locals next step "print J" \
  "set q1 0.5" continue "delete 2" continue coverage quit >"$scratch/debug.commands"
"$linux" debug --commands "$scratch/debug.commands" --stop-time 0.003 >"$scratch/debug.linux"
"$wine" "$windows" debug --commands "$scratch/debug.commands" --stop-time 0.003 \
  >"$scratch/debug.windows"
same "debug, $(wc -l <"$scratch/debug.commands") commands" "$scratch/debug.linux" \
  "$scratch/debug.windows"

# Inputs: the same text for both programs, drawn once (awk's seeded rand).
inputs() {  # count, numbers per line
  awk -v n="$1" -v k="$2" 'BEGIN {
    srand(13)
    split("0 -0 0x1p-1074 -0x1.8p-1060 0x1.fffffffffffffp+1023 1e300 -1e-300 nan -inf inf " \
          "0x1.921fb54442d18p+0 0x1.921fb54442d18p+1 -0x1.921fb54442d18p-1 " \
          "0x1.921fb54442d18p+20 7e22 1e6", special, " ")
    for (i = 0; i < n; ++i) {
      line = ""
      for (j = 0; j < k; ++j) {
        r = rand()
        if (r < 0.1) {
          v = special[1 + int(rand() * length(special))]
        } else if (r < 0.4) {
          v = sprintf("%.17g", (rand() - 0.5) * 8)
        } else {
          m = ""
          for (d = 0; d < 13; ++d) m = m substr("0123456789abcdef", 1 + int(rand() * 16), 1)
          v = sprintf("%s0x1.%sp%d", rand() < 0.5 ? "-" : "", m, int(rand() * 12) - 8)
        }
        line = line (j ? " " : "") v
      }
      print line
    }
  }'
}
for chart in c1:3 c2:6 c3:1; do
  c=${chart%%:*} k=${chart#*:}
  inputs 3000 "$k" >"$scratch/$c.in"
  # A line the block refuses prints its error and the batch goes on (exit 3).
  "$linux" eval --batch --hex "$c" <"$scratch/$c.in" >"$scratch/$c.linux" || [ $? -eq 3 ]
  "$wine" "$windows" eval --batch --hex "$c" <"$scratch/$c.in" >"$scratch/$c.windows" || [ $? -eq 3 ]
  same "eval $c on $(wc -l <"$scratch/$c.in") inputs" "$scratch/$c.linux" "$scratch/$c.windows"
done

[ "$failures" -eq 0 ] || { echo "$failures comparisons differ"; exit 1; }
