#pragma once
// The program's own windows: those a user's action on is a command, and
// whose activation counts. Message boxes, questions, file dialogs and
// progress windows are not among them.

class QWidget;

namespace raffolo {

// Counts `window` among the program's windows until it is destroyed.
void addProgramWindow(QWidget* window);
// True when `window` is one of the program's windows.
bool isProgramWindow(const QWidget* window);

}  // namespace raffolo
