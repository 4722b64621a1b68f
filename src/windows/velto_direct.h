#pragma once
#include "platform/ui/form.h"

class TVeltoDirect : public TForm {
 public:
  TVeltoDirect();
};

extern TVeltoDirect* VeltoDirect;
