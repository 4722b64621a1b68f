/*
 * Lets code written against TCanvas draw through a QPainter that the creator supplies. The canvas
 * keeps a text colour and a brush colour of its own, black and white at first.
 */
#pragma once
// Platform-internal: a TCanvas over a QPainter (images and the printer).
#include <QPainter>

#include "platform/ui/graphics.h"
#include "platform/ui/qt_support.h"

class PainterCanvas : public TCanvas {
 public:
  explicit PainterCanvas(QPainter* painter) : p_(painter) {}
  void SetFont(const TFont& font) override;
  void SetBrushColor(TColor color) override;
  void SetPenColor(TColor color) override;
  void FillRect(int left, int top, int right, int bottom) override;
  void Rectangle(int left, int top, int right, int bottom) override;
  void Ellipse(int left, int top, int right, int bottom) override;
  void TextOut(int x, int y, const std::string& text) override;
  int TextHeight(const std::string& text) override;
  int TextWidth(const std::string& text) override;

 private:
  // Held but not owned, so the painter must outlive the canvas.
  QPainter* p_;
  QColor text_color_ = Qt::black;
  QColor brush_ = Qt::white;
};
