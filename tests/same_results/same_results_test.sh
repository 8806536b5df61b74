#!/usr/bin/env bash
# A cross build's program, run under its emulator (the Windows program under
# Wine, the ARM64 Linux program under qemu-aarch64), and the x86-64 Linux
# program give the same bytes: simulate --no-plot writes the same trace.csv on
# the defaults, on Euler, and on other gains and start poses; eval --batch
# --hex answers a few thousand inputs per chart (hex floats, decimals, zeros
# of both signs, subnormals, huge values, NaN and Inf), and the arguments
# whose sine or cosine lies closest to a rounding boundary in every joint,
# with the same lines; query answers and a debugger session are the same.
# Prints what it compared, also into SCRATCH_DIR/summary.txt.
#   same_results_test.sh SCRATCH_DIR LINUX_VARNHOLT EMULATOR... OTHER_VARNHOLT
set -euo pipefail
scratch=$1 linux=$2
shift 2
other=("$@")  # the emulator's words, then the program
hard_arguments=$(dirname "$0")/../host_sin_cos/sin_cos_hard_arguments.txt
rm -rf "$scratch"
mkdir -p "$scratch"
failures=0
exec > >(tee "$scratch/summary.txt")

same() {  # what, linux file, the other program's file
  if cmp -s "$2" "$3"; then
    echo "same: $1 ($(wc -l <"$2") lines, $(wc -c <"$2") bytes)"
  else
    echo "DIFFERENT: $1: $(cmp "$2" "$3" 2>&1 | head -1)"
    diff <(head -c 2000000 "$2") <(head -c 2000000 "$3") | head -6
    failures=$((failures + 1))
  fi
}

runs=("defaults:" "euler:--solver euler" "gain and start pose:--gain 7.5 --q0 0.3,-1.2,2.5"
      "another gain and start pose:--gain 7 --q0 0.3,-1.2,2")
for run in "${runs[@]}"; do
  name=${run%%:*} args=${run#*:} dir=$scratch/${name// /-}
  # shellcheck disable=SC2086  # the options are words
  "$linux" simulate --no-plot $args --out "$dir/linux" >"$dir.linux.log"
  # shellcheck disable=SC2086
  "${other[@]}" simulate --no-plot $args --out "$dir/other" >"$dir.other.log"
  same "simulate $name: trace.csv" "$dir/linux/trace.csv" "$dir/other/trace.csv"
done

# The model's answers to the tools, as text and as JSON.
queries=("--json sf_get_check_sum" "sf_get_check_sum chart 2"
         "get_autoinheritance_info Varnholt 2 kxvSXqfA7NvGRuPcpCFCTG"
         "--json get_eml_resolved_functions_info Varnholt 2" "--json sf_debug_api machines")
for q in "${queries[@]}"; do
  # shellcheck disable=SC2086
  "$linux" query $q >>"$scratch/query.linux"
  # shellcheck disable=SC2086
  "${other[@]}" query $q >>"$scratch/query.other"
done
same "query, ${#queries[@]} commands" "$scratch/query.linux" "$scratch/query.other"

# A debugger session from a commands file: breakpoints, stepping, reading and
# writing variables, coverage.
printf '%s\n' "break c2 30" "break c3 entry" run where locals next step "print J" \
  "set q1 0.5" continue "delete 2" continue coverage quit >"$scratch/debug.commands"
"$linux" debug --commands "$scratch/debug.commands" --stop-time 0.003 >"$scratch/debug.linux"
"${other[@]}" debug --commands "$scratch/debug.commands" --stop-time 0.003 >"$scratch/debug.other"
same "debug, $(wc -l <"$scratch/debug.commands") commands" "$scratch/debug.linux" \
  "$scratch/debug.other"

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
# The hard arguments of the host's sine and cosine, as each joint angle of
# chart 1, all three angles of chart 2, and the time of chart 3.
hard=$(grep -v '^#' "$hard_arguments" | awk '{print $1}' | sort -u)
for x in $hard; do printf '%s 0 0\n0 %s 0\n0 0 %s\n' "$x" "$x" "$x"; done >"$scratch/c1.hard"
for x in $hard; do printf '%s %s %s 1 -1 0.5\n' "$x" "$x" "$x"; done >"$scratch/c2.hard"
printf '%s\n' $hard >"$scratch/c3.hard"

for chart in c1:3 c2:6 c3:1; do
  c=${chart%%:*} k=${chart#*:}
  inputs 3000 "$k" >"$scratch/$c.in"
  cat "$scratch/$c.hard" >>"$scratch/$c.in"
  # A line the block refuses prints its error and the batch goes on (exit 3).
  "$linux" eval --batch --hex "$c" <"$scratch/$c.in" >"$scratch/$c.linux" || [ $? -eq 3 ]
  "${other[@]}" eval --batch --hex "$c" <"$scratch/$c.in" >"$scratch/$c.other" || [ $? -eq 3 ]
  same "eval $c on $(wc -l <"$scratch/$c.in") inputs ($(wc -l <"$scratch/$c.hard") of them hard sin/cos arguments)" \
    "$scratch/$c.linux" "$scratch/$c.other"
done

[ "$failures" -eq 0 ] || { echo "$failures comparisons differ"; exit 1; }
