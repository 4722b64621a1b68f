#pragma once
// A harness's own check: a failed one names its line and aborts, which libFuzzer
// reports as a finding with the input that caused it.
#include <cstdio>
#include <cstdlib>

inline void Check(bool holds, int line = __builtin_LINE()) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed at line %d\n", line);
  std::abort();
}
