#pragma once
// The engine's whole data block as a fresh program has it: every field 0 or empty, and
// no image held open by a download the previous run broke off.
#include "engine/timer_form.h"
#include "platform/os/file_io.h"

inline void ResetEngineData() {
  if (TimerForm->ImageOpen) FileClose(TimerForm->ImageFile);
  static_cast<TEngineData&>(*TimerForm) = TEngineData{};
}
