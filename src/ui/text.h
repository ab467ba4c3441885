#pragma once
// Conversion between the program's file text (Windows-1252 bytes) and
// QString, at the widget boundary only.

#include <QDate>
#include <QLocale>
#include <QString>
#include <string>
#include <string_view>

namespace raffolo {

QString toQString(std::string_view fileText);
std::string toFileText(const QString& text);

// SystemDateText: today in the system locale's short date form.
std::string systemDateText();
// `date` as SystemDateText writes it in `locale`: the locale's short date
// when it fits the ten-character date field in the code page with nothing
// lost (on every day of the year, so the form does not change with the day);
// otherwise the locale's numeric day, month and four-digit year in its
// order with its separator; failing that DateText (mm-dd-yyyy).
std::string shortDateText(const QLocale& locale, const QDate& date);

}  // namespace raffolo

namespace raffolo {

// Paths go to and from the file system in its own encoding, not the code page.
std::string toPath(const QString& path);
QString fromPath(const std::string& path);
// A path as messages name it: absolute (a relative one is taken in the
// working folder), with the platform's separators.
QString displayPath(const std::string& path);

}  // namespace raffolo
