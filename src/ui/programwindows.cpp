/*
 * Keeps a process-wide set of registered windows. A window leaves the set when it is destroyed,
 * and registering it twice adds only one connection.
 */
#include "ui/programwindows.h"

#include <QObject>
#include <QWidget>
#include <unordered_set>

namespace raffolo {

namespace {

std::unordered_set<const QObject*> windows;

}  // namespace

void addProgramWindow(QWidget* window) {
    if (!windows.insert(window).second) return;
    QObject::connect(window, &QObject::destroyed, [](QObject* gone) { windows.erase(gone); });
}

bool isProgramWindow(const QWidget* window) {
    return windows.count(window) != 0;
}

}  // namespace raffolo
