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
# The offscreen platform's notes about raising windows are noise here.
quiet() { grep -v -e "does not support raise()" -e "XDG_RUNTIME_DIR" >&2 || true; }

echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
build/tests/bench/velto-bench "$@" 2> >(quiet)
build/tests/bench/velto-linepace 2> >(quiet)
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
