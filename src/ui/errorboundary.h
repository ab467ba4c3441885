#pragma once
// Where a failure becomes a message: every handler that touches files runs
// its work through guarded(), so nothing a file does can end the program.

#include <QString>
#include <functional>

#include "store/fileerror.h"

class QWidget;

namespace raffolo {

// The message for a file error: the file, what failed and the system's reason.
QString fileErrorText(const FileError& error);

// Shows the message for `error` in a box over `parent`.
void reportFileError(QWidget* parent, const FileError& error);

// Runs `work`; a FileError or any other exception becomes a message box.
// Returns true when `work` finished without one.
bool guarded(QWidget* parent, const std::function<void()>& work);

}  // namespace raffolo
