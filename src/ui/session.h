#pragma once
// The one AppState of the running program, shared by every window.

#include <QString>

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

// The draw log's fingerprint now, as shown before a pick: "Draw log: cd56
// 63ff dd0c d111", "Draw log: no draw yet", or a few words saying it cannot
// be read (never a message: it is only shown). `spoken` is what a screen
// reader says.
struct LogFingerprintText {
    QString shown;
    QString spoken;
};
LogFingerprintText drawLogFingerprintText();

}  // namespace raffolo
