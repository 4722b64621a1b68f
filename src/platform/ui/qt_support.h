#pragma once
// Platform-internal helpers shared by the ui .cpp files (never included by the
// system's code).
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <string>

#include "platform/ui/types.h"

inline QString QStr(const std::string& s) { return QString::fromStdString(s); }
inline std::string StdStr(const QString& s) { return s.toStdString(); }

// A caption as shown: "&&" is one '&', a single '&' only marks the mnemonic.
inline QString StripMnemonic(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

QColor ToQColor(TColor color);
QFont ToQFont(const TFont& font);

template <typename W>
W* As(void* native) {
  return static_cast<W*>(static_cast<QWidget*>(native));
}
