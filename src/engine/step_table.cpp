/*
 * Maps engine state numbers to step functions: constructing a TEngineSteps adds its entries, and a
 * state number that is already present aborts the program.
 */
#include "engine/step_table.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {
std::map<int, TEngineStep>& Table() {
  // Built on first use, so registrations that run during static initialization find it ready.
  static std::map<int, TEngineStep> table;
  return table;
}
}  // namespace

TEngineStep FindEngineStep(int state) {
  const auto it = Table().find(state);
  return it == Table().end() ? nullptr : it->second;
}

TEngineSteps::TEngineSteps(std::initializer_list<std::pair<int, TEngineStep>> steps) {
  for (const auto& [state, step] : steps) {
    if (!Table().emplace(state, step).second) {
      std::fprintf(stderr, "engine state %d registered twice\n", state);
      std::abort();
    }
  }
}
