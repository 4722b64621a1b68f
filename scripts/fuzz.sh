#!/usr/bin/env bash
# Builds the libFuzzer targets (clang; the whole build instrumented) and runs each
# for FUZZ_SECONDS (default 60), FUZZ_JOBS at a time (default: the number of CPUs),
# on its corpus build-fuzz/corpus/<target> (with the seeds of tests/fuzz/seeds).
# Every target runs its time, whatever another finds; the table at the end gives
# each one's executions, coverage, the deep states its corpus reaches (the corpus
# replayed once with VELTO_FUZZ_REACHED set, each harness naming what it reached)
# and result, and the exit status is non-zero when any target found something (a
# crash, a leak, a timeout) or did not run.
#   scripts/fuzz.sh                 every target
#   scripts/fuzz.sh wav_fuzz ...    the named ones
# Not part of the main test run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"
jobs="${FUZZ_JOBS:-$(nproc)}"
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVELTO_FUZZ=ON \
  -DVELTO_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
  targets=("$@")
  cmake --build "$build" --target "${targets[@]}"
else
  cmake --build "$build" --target fuzz_targets
  mapfile -t targets < <(cd "$build/tests/fuzz" && find . -maxdepth 1 -name '*_fuzz' -type f -perm -u+x \
    -printf '%f\n' | sort)
fi

# The longest input each target takes: enough for what it must reach (several image
# blocks of either generation, a session of some hundred ticks), no more, so that
# the fuzzer spends its time on inputs of that size.
declare -A max_len=(
  [engine_stream_fuzz]=6000 [image_fuzz]=70000 [line_devices_fuzz]=4096
  [modem_fuzz]=2048 [paths_fuzz]=1024 [phonebook_fuzz]=8192 [profile_fuzz]=8192
  [registry_store_fuzz]=8192 [reply_fuzz]=600 [serial_lock_fuzz]=256 [serial_map_fuzz]=4096
  [wav_fuzz]=4096
)

export QT_QPA_PLATFORM=offscreen
# Leaks of the system libraries below the windows (font caches) are not ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
run_target() {
  local target=$1 seeds="tests/fuzz/seeds/$1" made="$build/seeds/$1"
  mkdir -p "$build/corpus/$target" "$build/artifacts/$target" "$made"
  # The seeds the harness makes itself (long sessions, large images) go to "$made".
  local dirs=("$build/corpus/$target" "$made")
  [ -d "$seeds" ] && dirs+=("$seeds")
  export VELTO_FUZZ_SEEDS="$made"
  local rc=0
  "./$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
    -max_len="${max_len[$target]:-4096}" -artifact_prefix="$build/artifacts/$target/" "${dirs[@]}" \
    >"$build/logs/$target.log" 2>&1 || rc=$?
  echo "$rc" >"$build/logs/$target.rc"
  # What the corpus reaches, found by running it once more with the harness's notes on.
  if [ "$rc" -eq 0 ]; then
    VELTO_FUZZ_REACHED=1 "./$build/tests/fuzz/$target" -runs=0 -max_len="${max_len[$target]:-4096}" \
      "${dirs[@]}" >"$build/logs/$target.replay.log" 2>&1 || true
  fi
}

rm -rf "$build/logs"
mkdir -p "$build/logs"
echo "Fuzzing ${#targets[@]} targets for ${seconds} s each, ${jobs} at a time; logs in $build/logs"
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
wait || true

# The result of one target from its log: what libFuzzer or a sanitizer reported.
verdict() {
  local log=$1 rc=$2
  if grep -q 'ERROR: libFuzzer: timeout' "$log"; then echo "TIMEOUT"
  elif grep -q 'ERROR: LeakSanitizer' "$log"; then echo "LEAK"
  elif grep -q 'ERROR: AddressSanitizer' "$log"; then
    echo "ASAN $(grep -m1 -o 'AddressSanitizer: [a-z-]*' "$log" | cut -d' ' -f2)"
  elif grep -q 'runtime error:' "$log"; then echo "UNDEFINED"
  elif grep -q 'ERROR: libFuzzer: out-of-memory' "$log"; then echo "OUT-OF-MEMORY"
  elif grep -q 'ERROR: libFuzzer' "$log"; then echo "CRASH"
  elif [ "$rc" -ne 0 ]; then echo "FAILED ($rc)"
  else echo "ok"
  fi
}

status=0
printf '\n%-22s %12s %9s %9s %9s  %s\n' target executions counters coverage features result
for target in "${targets[@]}"; do
  log="$build/logs/$target.log"
  rc=$(cat "$build/logs/$target.rc" 2>/dev/null || echo 1)
  counters=$(sed -n 's/.*modules *(\([0-9]*\) inline 8-bit counters).*/\1/p' "$log" | head -n1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\)/\1/p' "$log" | head -n1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -n1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  result=$(verdict "$log" "$rc")
  [ "$result" = ok ] || status=1
  unit=$(grep -m1 -o 'Test unit written to [^ ]*' "$log" | cut -d' ' -f5 || true)
  printf '%-22s %12s %9s %9s %9s  %s\n' "$target" "${runs:--}" "${counters:--}" "${cov:--}" \
    "${ft:--}" "$result${unit:+ ($unit)}"
done
echo
echo "Deep states each corpus reaches:"
for target in "${targets[@]}"; do
  reached=
  if [ -f "$build/logs/$target.replay.log" ]; then  # a target that found something is not replayed
    reached=$(sed -n 's/^velto-fuzz reached: //p' "$build/logs/$target.replay.log" | tail -n1)
  fi
  printf '%-22s %s\n' "$target" "${reached:--}"
done
# What each finding was and its input, so that a run elsewhere (CI) can be replayed
# here: base64 -d the input to a file and pass it to the target.
for target in "${targets[@]}"; do
  log="$build/logs/$target.log"
  unit=$(grep -m1 -o 'Test unit written to [^ ]*' "$log" 2>/dev/null | cut -d' ' -f5 || true)
  [ -n "$unit" ] || continue
  echo
  echo "$target found:"
  grep -E 'fuzz check failed|ERROR:|runtime error:|terminate called|what\(\)|^SUMMARY' "$log" |
    head -n 8 || true
  if [ -f "$unit" ] && [ "$(stat -c %s "$unit")" -le 16384 ]; then
    echo "input ($(stat -c %s "$unit") bytes, base64): $(base64 -w0 "$unit")"
  fi
done
exit "$status"
