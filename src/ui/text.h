#pragma once
// Conversion between the program's file text (Windows-1252 bytes) and
// QString, at the widget boundary only.

#include <QString>
#include <string>
#include <string_view>

namespace raffolo {

QString toQString(std::string_view fileText);
std::string toFileText(const QString& text);

// SystemDateText: today in the system locale's short date form.
std::string systemDateText();

}  // namespace raffolo

namespace raffolo {

// Paths go to and from the file system in its own encoding, not the code page.
std::string toPath(const QString& path);
QString fromPath(const std::string& path);

}  // namespace raffolo
