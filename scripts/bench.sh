#!/usr/bin/env bash
# Sets up and builds, then runs the benchmarks and prints their tables: the cost of
# the engine's work (velto-bench; Google Benchmark options are passed on, e.g.
# --benchmark_filter=Tick) and the engine against the simulator at 9600-baud pace
# (velto-linepace: 20 poll cycles and a 32 KB firmware download, about 80 s).
# Not part of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
# Both streams in order, without the offscreen platform's notes about raising windows;
# a program that fails ends the script with its status.
run() { "$@" 2>&1 | { grep -v -e "does not support raise()" -e "XDG_RUNTIME_DIR" || true; }; }

echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
run build/tests/bench/velto-bench "$@"
run build/tests/bench/velto-linepace
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
