/*
 * Draws on a QPainter through the canvas interface and shows the finished picture in a label.
 * NewPicture sets up a white pixmap with a painter and a canvas on it, the caller draws through
 * the returned canvas, and Update ends the painting and hands the pixmap to the label. Until then
 * the label keeps what it showed before.
 */
#include "platform/ui/graphics.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>

#include "platform/ui/painter_canvas.h"

void PainterCanvas::SetFont(const TFont& font) {
  p_->setFont(ToQFont(font));
  // A color with its top bit set is taken as black instead of being converted. The text color is
  // kept apart from the pen, which draws outlines.
  text_color_ = font.Color & 0x80000000u ? QColor(Qt::black) : ToQColor(font.Color);
}
void PainterCanvas::SetBrushColor(TColor color) {
  brush_ = ToQColor(color);
  p_->setBrush(brush_);
}
void PainterCanvas::SetPenColor(TColor color) { p_->setPen(ToQColor(color)); }
void PainterCanvas::FillRect(int left, int top, int right, int bottom) {
  // A QRect made from two points includes both, hence the -1: left 10 and right 20 fill columns 10
  // to 19.
  p_->fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), brush_);
}
void PainterCanvas::Rectangle(int left, int top, int right, int bottom) {
  p_->drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}
void PainterCanvas::Ellipse(int left, int top, int right, int bottom) {
  p_->drawEllipse(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}
void PainterCanvas::TextOut(int x, int y, const std::string& text) {
  // Text is drawn with the pen too, so the outline pen is put back afterwards.
  const QPen old = p_->pen();
  p_->setPen(text_color_);
  // (x, y) is the text's top-left corner, as on the class library's canvas.
  p_->drawText(QPoint(x, y + QFontMetrics(p_->font(), p_->device()).ascent()), QStr(text));
  p_->setPen(old);
}
int PainterCanvas::TextHeight(const std::string&) {
  // The height comes from the font alone; empty text measures a full line as well.
  return QFontMetrics(p_->font(), p_->device()).height();
}
int PainterCanvas::TextWidth(const std::string& text) {
  return QFontMetrics(p_->font(), p_->device()).horizontalAdvance(QStr(text));
}

// ---- TImage ---------------------------------------------------------------

struct TImage::Picture {
  // Members are destroyed in reverse order, so the painter ends before the pixmap it paints on
  // goes away.
  QPixmap pixmap;
  std::unique_ptr<QPainter> painter;
  std::unique_ptr<PainterCanvas> canvas;
};

TImage::TImage(TControl* parent, const std::string& name, int left, int top, int width, int height)
    : ControlOf(parent, name, new QLabel(ParentWidget(parent))),
      picture_(std::make_unique<Picture>()) {
  Place(left, top, width, height);
}

TImage::~TImage() = default;

void TImage::SetStretch(bool stretch) {
  stretch_ = stretch;
  widget_->setScaledContents(stretch);
}

TCanvas& TImage::NewPicture(int width, int height) {
  // The old painter must end before its pixmap is replaced. A canvas reference from an earlier
  // call is dead from here on.
  picture_->canvas.reset();
  picture_->painter.reset();
  picture_->pixmap = QPixmap(width, height);
  picture_->pixmap.fill(Qt::white);
  picture_->painter = std::make_unique<QPainter>(&picture_->pixmap);
  picture_->painter->setRenderHint(QPainter::Antialiasing);
  picture_->canvas = std::make_unique<PainterCanvas>(picture_->painter.get());
  return *picture_->canvas;
}

void TImage::Update() {
  // Ends the painting before the pixmap is read, which also ends the life of the canvas that
  // NewPicture returned.
  picture_->canvas.reset();
  picture_->painter.reset();
  widget_->setPixmap(picture_->pixmap);
}
