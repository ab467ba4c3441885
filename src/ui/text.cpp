#include "ui/text.h"

#include <QDate>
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

std::string toPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString fromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace raffolo
