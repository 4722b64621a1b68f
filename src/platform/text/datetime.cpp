#include "platform/text/datetime.h"

#include <QDateTime>
#include <QLocale>

std::string DateToStrNow() {
  return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
}

std::string TimeToStrNow() {
  return QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat).toStdString();
}
