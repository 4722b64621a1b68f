#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite (no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
# A test that fails once on a loaded machine gets one more run before the suite fails.
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 180 \
  --repeat until-pass:2 </dev/null
