#include "ui/errorboundary.h"

#include <exception>

#include "ui/dialogs.h"
#include "ui/text.h"

namespace raffolo {

QString fileErrorText(const FileError& error) {
    return QStringLiteral("Could not %1 the file \"%2\".\n\n%3")
        .arg(QString::fromStdString(error.operation()), displayPath(error.path()),
             QString::fromStdString(error.reason()));
}

void reportFileError(QWidget* parent, const FileError& error) {
    dialogs().message(parent, fileErrorText(error), QString(), Dialogs::Icon::Critical);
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

bool guarded(QWidget* parent, const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const FileError& error) {
        reportFileError(parent, error);
    } catch (const std::exception& error) {
        dialogs().message(parent,
                          QStringLiteral("An unexpected error occurred: %1")
                              .arg(QString::fromLocal8Bit(error.what())),
                          QString(), Dialogs::Icon::Critical);
    }
    return false;
}

}  // namespace raffolo
