#!/usr/bin/env bash
# The scroll step against its floor, twice a slit trace plus a circle trace
# (the four traces the step cannot avoid).
#
# This machine is shared: for seconds at a time everything on it runs at
# about two thirds of its speed. Each run therefore interleaves seven
# repetitions of the three benchmarks at random and compares both the
# medians and the fastest repetitions (the ones no slow spell touched).
# usage: bench/floor_ratio.sh [BENCHMARK_PROGRAM] [RUNS]
set -euo pipefail
bench=${1:-$(dirname "$0")/../build/bench/ondulix_bench}
runs=${2:-5}

for ((run = 1; run <= runs; run++)); do
    QT_QPA_PLATFORM=offscreen "$bench" --benchmark_filter='BM_TraceSlit|BM_TraceCircle|BM_ScrollStep/dpr:1' \
        --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true --benchmark_format=csv 2> /dev/null |
        awk -F, -v run="$run" '
            function us(value, unit) { return unit == "ns" ? value / 1000 : unit == "ms" ? value * 1000 : value }
            $1 ~ /_median"$/ { name = $1; gsub(/"|_median/, "", name); median[name] = us($3, $5) }
            $1 ~ /^"BM_[A-Za-z]+(\/dpr:1)?"$/ {
                name = $1; gsub(/"/, "", name); t = us($3, $5)
                if (!(name in fastest) || t < fastest[name]) fastest[name] = t
            }
            function report(label, t,    floor) {
                floor = 2 * (t["BM_TraceSlit"] + t["BM_TraceCircle"])
                printf "  %-8s slit %5.1f us, circle %5.1f us, floor %4.0f us, step %4.0f us, ratio %.2f\n",
                    label, t["BM_TraceSlit"], t["BM_TraceCircle"], floor, t["BM_ScrollStep/dpr:1"],
                    t["BM_ScrollStep/dpr:1"] / floor
            }
            END { printf "run %d\n", run; report("medians", median); report("fastest", fastest) }'
done
