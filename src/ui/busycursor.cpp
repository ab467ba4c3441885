/*
 * Pushes Qt's wait cursor onto the application's override-cursor stack when constructed and pops
 * it when destroyed, so nested BusyCursors each undo only their own push.
 */
#include "ui/busycursor.h"

#include <QApplication>
#include <QCursor>

namespace raffolo {

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

}  // namespace raffolo
