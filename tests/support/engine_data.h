#pragma once
// The engine's whole data block as a fresh program has it: every field 0 or empty.
#include "engine/timer_form.h"

inline void ResetEngineData() { static_cast<TEngineData&>(*TimerForm) = TEngineData{}; }
