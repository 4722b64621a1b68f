#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (FUZZ_SECONDS, default 60). Not part of the main test run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVELTO_FUZZ=ON -DVELTO_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz --target registry_store_fuzz profile_fuzz reply_fuzz
for target in registry_store_fuzz profile_fuzz reply_fuzz; do
  mkdir -p "build-fuzz/corpus/$target"
  "./build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" "build-fuzz/corpus/$target"
done
