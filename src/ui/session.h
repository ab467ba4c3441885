#pragma once
// The one AppState of the running program, shared by every window.

#include "commands/appstate.h"

class QWidget;

namespace raffolo {

AppState& appState();

// False, after a message naming the file, while another copy of the program
// owns the current database: every command that changes it asks first.
bool mayChangeDatabase(QWidget* parent);

// After the current database has been chosen: says so when another copy owns
// it, and that this copy only reads it.
void tellWhenInUse(QWidget* parent);

}  // namespace raffolo
