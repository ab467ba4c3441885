#include "ui/text.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>

#include "store/codepage.h"

namespace raffolo {

QString toQString(std::string_view fileText) {
    return QString::fromStdString(cp1252ToUtf8(fileText));
}

std::string toFileText(const QString& text) {
    return utf8ToCp1252(text.toStdString());
}

std::string systemDateText() {
    return toFileText(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
}

}  // namespace raffolo

namespace raffolo {

// The file layer takes UTF-8 on Windows, where the 8-bit code page cannot
// hold every name, and the system's own bytes elsewhere.
std::string toPath(const QString& path) {
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

QString fromPath(const std::string& path) {
#ifdef Q_OS_WIN
    return QString::fromStdString(path);
#else
    return QFile::decodeName(QByteArray::fromStdString(path));
#endif
}

}  // namespace raffolo
