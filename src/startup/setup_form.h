#pragma once
#include <cstdint>

#include "platform/ui/form.h"

class TSetupForm : public TForm {
 public:
  TSetupForm();
  void LoadSettings();

  // Setup configuration, in declaration order.
  uint8_t ComNum = 0;
  uint8_t Method = 0;
  uint8_t Delay = 0;
  uint8_t StartMode = 0;
  int32_t Delete = 0;
  uint8_t NonTapi = 0;
  uint8_t Before = 0;
  uint8_t After = 0;
  char Path[205] = {};
};

extern TSetupForm* SetupForm;
