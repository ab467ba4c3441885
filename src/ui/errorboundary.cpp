/*
 * Turns exceptions thrown by a window's work into message boxes. guarded() runs the work; on any
 * exception, reportCaughtException rethrows it to pick the text: a file error's own description,
 * or a generic line followed by a std::exception's text. That text is shown in a critical box
 * after an optional lead. reportDone shows a success message, which becomes a warning when
 * confirmation on disk failed.
 */
#include "ui/errorboundary.h"

#include <exception>

#include "ui/dialogs.h"
#include "ui/text.h"

namespace raffolo {

namespace {

// `text` after `lead` and a blank line, when there is a lead.
QString led(const QString& lead, const QString& text) {
    return lead.isEmpty() ? text : lead + QStringLiteral("\n\n") + text;
}

void showFailure(QWidget* parent, const QString& text) {
    dialogs().message(parent, text, QString(), Dialogs::Icon::Critical);
}

}  // namespace

QString fileErrorText(const FileError& error) {
    return QStringLiteral("Could not %1 the file \"%2\".\n\n%3")
        .arg(QString::fromStdString(error.operation()), displayPath(error.path()),
             QString::fromStdString(error.reason()));
}

void reportDone(QWidget* parent, const QString& done, const std::optional<FileError>& unconfirmed) {
    if (!unconfirmed) {
        dialogs().message(parent, done);
        return;
    }
    dialogs().message(parent,
                      QStringLiteral("%1\n\nThe change has been made, but it could not be "
                                     "confirmed on disk. %2")
                          .arg(done, fileErrorText(*unconfirmed)),
                      QString(), Dialogs::Icon::Warning);
}

void reportCaughtException(QWidget* parent, const QString& lead) {
    QString text;
    try {
        // Rethrows the exception being handled, so this must run inside a catch block; outside
        // one, a bare throw calls std::terminate.
        throw;
    } catch (const FileError& error) {
        text = fileErrorText(error);
    } catch (...) {
        text = QStringLiteral("An unexpected error occurred.");
        // A second rethrow recovers what() from a std::exception; any other exception keeps only
        // the generic line.
        try {
            throw;
        } catch (const std::exception& error) {
            text += QStringLiteral("\n\n") + QString::fromLocal8Bit(error.what());
        } catch (...) {
        }
    }
    showFailure(parent, led(lead, text));
}

bool guarded(QWidget* parent, const std::function<void()>& work) {
    return guarded(parent, QString(), work);
}

bool guarded(QWidget* parent, const QString& lead, const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (...) {
        reportCaughtException(parent, lead);
    }
    return false;
}

}  // namespace raffolo
