#include "platform/text/datetime.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

std::string DateToStrNow() {
  return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
}

std::string TimeToStrNow() {
  // The locale's long time format without its time zone, which the system's long
  // time format does not carry.
  QString format = QLocale::system().timeFormat(QLocale::LongFormat);
  format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
  return QLocale::system().toString(QTime::currentTime(), format.trimmed()).toStdString();
}
