#pragma once
// Where a failure becomes a message: every handler that touches files runs
// its work through guarded(), so nothing a file does can end the program.

#include <QString>
#include <functional>
#include <optional>

#include "files/fileerror.h"

class QWidget;

namespace raffolo {

// The message for a file error: the file, what failed and the system's reason.
QString fileErrorText(const FileError& error);

// Shows `done`, a command's message of success; when `unconfirmed` holds a
// failure after the change was made, adds that the change could not be
// confirmed on disk, with the file and the reason.
void reportDone(QWidget* parent, const QString& done, const std::optional<FileError>& unconfirmed);

// Runs `work`; a FileError or any other exception becomes a message box,
// which opens with `lead` when one is given ("The database could not be
// alphabetized."). Returns true when `work` finished without one.
bool guarded(QWidget* parent, const std::function<void()>& work);
bool guarded(QWidget* parent, const QString& lead, const std::function<void()>& work);

// Inside a catch block: shows the message for the exception being handled,
// as guarded() does.
void reportCaughtException(QWidget* parent, const QString& lead = QString());

}  // namespace raffolo
