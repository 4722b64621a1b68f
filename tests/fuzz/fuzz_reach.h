#pragma once
// The deep states a harness reached, by name. With VELTO_FUZZ_REACHED set (the
// corpus replayed once by scripts/fuzz.sh) the names are printed at exit, sorted,
// on one line "velto-fuzz reached: a b c", so that a run's corpus tells what it holds.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

inline void Reached(const std::string& milestone) {
  static const bool on = std::getenv("VELTO_FUZZ_REACHED") != nullptr;
  if (!on) return;
  static std::set<std::string>* names = [] {
    static std::set<std::string> set;
    std::atexit([] {
      std::string line;
      for (const std::string& n : set) line += " " + n;
      std::fprintf(stderr, "velto-fuzz reached:%s\n", line.c_str());
    });
    return &set;
  }();
  names->insert(milestone);
}
