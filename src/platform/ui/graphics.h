#pragma once
// Drawing: the canvas, and images that show a picture drawn on one.
#include <memory>
#include <string>

#include "platform/ui/control.h"

class QLabel;

// A drawing surface: an image's picture, or the printer's page.
class TCanvas {
 public:
  virtual ~TCanvas() = default;
  virtual void SetFont(const TFont& font) = 0;
  virtual void SetBrushColor(TColor color) = 0;
  virtual void SetPenColor(TColor color) = 0;
  virtual void FillRect(int left, int top, int right, int bottom) = 0;
  virtual void Rectangle(int left, int top, int right, int bottom) = 0;
  virtual void Ellipse(int left, int top, int right, int bottom) = 0;
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  virtual int TextHeight(const std::string& text) = 0;
  virtual int TextWidth(const std::string& text) = 0;
};

class TImage : public ControlOf<QLabel> {
 public:
  TImage(TControl* parent, const std::string& name, int left, int top, int width, int height);
  ~TImage() override;
  void SetStretch(bool stretch);
  // A fresh picture of the given size; draw into it, then Update().
  TCanvas& NewPicture(int width, int height);
  void Update();

 private:
  struct Picture;
  std::unique_ptr<Picture> picture_;
  bool stretch_ = false;
};
