#include "ui/text.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <optional>
#include <vector>

#include "text/codepage.h"
#include "text/datetext.h"
#include "records/recordformat.h"

namespace raffolo {

namespace {

constexpr std::size_t kDateWidth = kDateEnteredField.width;

// `text` in the code page, or nothing when a character would be lost or the
// text is longer than the date field.
std::optional<std::string> asDateField(const QString& text) {
    const std::string stored = toFileText(text);
    if (stored.size() > kDateWidth || toQString(stored) != text) return std::nullopt;
    return stored;
}

// The day, month and year of a short date format in the locale's order,
// written with ASCII digits (the code page lacks many scripts' digits) and
// the locale's separator: for example 13.12.2026 or 2026/12/13.
std::optional<std::string> numericDate(const QString& format, const QDate& date) {
    struct Part {
        QChar letter;
        int width;
    };
    std::vector<Part> parts;
    QChar separator;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            ++i;
            continue;
        }
        if (!quoted && (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y'))) {
            qsizetype end = i;
            while (end < format.size() && format[end] == c) ++end;
            const int width = static_cast<int>(end - i);
            // Three or more d's name the weekday: no part of a numeric date.
            if (!(c == QLatin1Char('d') && width > 2)) parts.push_back({c, width});
            i = end;
            continue;
        }
        // The first punctuation between the parts is the separator; spaces,
        // quoted words and direction marks are not.
        if (!quoted && parts.size() == 1 && separator.isNull() && c.isPunct() && c.unicode() < 0x80)
            separator = c;
        ++i;
    }
    auto count = [&parts](char letter) {
        return std::count_if(parts.begin(), parts.end(),
                             [letter](const Part& p) { return p.letter == QLatin1Char(letter); });
    };
    if (parts.size() != 3 || count('d') != 1 || count('M') != 1 || separator.isNull())
        return std::nullopt;
    QString text;
    for (const Part& part : parts) {
        if (!text.isEmpty()) text += separator;
        if (part.letter == QLatin1Char('y')) {
            text += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
        } else {
            const int value = part.letter == QLatin1Char('d') ? date.day() : date.month();
            // A month the short form names is written as a number too.
            const int width = part.width == 1 ? 1 : 2;
            text += QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
        }
    }
    return asDateField(text);
}

// Whether the locale's short date fits the date field whole on every day of
// `year`, so that the form does not change with the day: two-digit days in
// every month (the longest month names) on every day of the week.
bool usualDateFits(const QLocale& locale, int year) {
    for (int month = 1; month <= 12; ++month)
        for (int day = 22; day <= 28; ++day)
            if (!asDateField(locale.toString(QDate(year, month, day), QLocale::ShortFormat)))
                return false;
    return true;
}

}  // namespace

QString toQString(std::string_view fileText) {
    return QString::fromStdString(cp1252ToUtf8(fileText));
}

std::string toFileText(const QString& text) {
    return utf8ToCp1252(text.toStdString());
}

std::string shortDateText(const QLocale& locale, const QDate& date) {
    if (usualDateFits(locale, date.year()))
        if (auto usual = asDateField(locale.toString(date, QLocale::ShortFormat))) return *usual;
    if (auto numeric = numericDate(locale.dateFormat(QLocale::ShortFormat), date)) return *numeric;
    return dateText({date.year(), date.month(), date.day()});
}

std::string systemDateText() {
    return shortDateText(QLocale::system(), QDate::currentDate());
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

QString displayPath(const std::string& path) {
    if (path.empty()) return QString();
    return QDir::toNativeSeparators(QFileInfo(fromPath(path)).absoluteFilePath());
}

}  // namespace raffolo
