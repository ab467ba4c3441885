#pragma once
// Helpers for window tests: a fresh working folder and program state per
// test, and activating windows the way the user switching to them does.

#include <QTemporaryDir>
#include <QWidget>
#include <string>

#include "faultyfilesystem.h"

namespace raffolo::testing {

// Makes a fresh temporary folder the working directory and resets the
// program's shared state, whose files go through `faults`; restores the
// previous working directory after.
class FreshSession {
public:
    FreshSession();
    ~FreshSession();
    QString path(const QString& name) const;
    std::string filePath(const QString& name) const;
    QByteArray read(const QString& name) const;
    void write(const QString& name, const QByteArray& bytes) const;

    // The session's file system: the real one, with chosen operations failing.
    FaultyFileSystem faults;

private:
    QTemporaryDir folder_;
    QString previous_;
};

// Makes `window` the active window and lets its activation behaviour run.
bool activate(QWidget* window);

}  // namespace raffolo::testing
