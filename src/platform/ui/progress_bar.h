/*
 * Declares a progress bar control whose range and position are read from and written to its Qt
 * widget.
 */
#pragma once
// The progress bar.
#include "platform/ui/control.h"

class QProgressBar;

class TProgressBar : public ControlOf<QProgressBar> {
 public:
  TProgressBar(TControl* parent, const std::string& name, int left, int top, int width, int height);
  void SetRange(int min, int max);
  int Min() const;
  int Max() const;
  int Position() const;
  void SetPosition(int position);
};
