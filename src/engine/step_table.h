#pragma once
// The engine's state table: each engine file registers the steps of its own states.
#include <initializer_list>
#include <utility>

class TTimerForm;
using TEngineStep = void (*)(TTimerForm&);

// The step of a state, or nullptr for a state without one.
TEngineStep FindEngineStep(int state);

struct TEngineSteps {
  TEngineSteps(std::initializer_list<std::pair<int, TEngineStep>> steps);
};
