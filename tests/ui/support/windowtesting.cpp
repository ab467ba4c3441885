#include "windowtesting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include "ui/activationtracker.h"
#include "ui/session.h"

namespace raffolo::testing {

FreshSession::FreshSession() : previous_(QDir::currentPath()) {
    QDir::setCurrent(folder_.path());
    appState() = AppState{};
    appState().files = &faults;
    ActivationTracker::instance().reset();
}

FreshSession::~FreshSession() {
    QDir::setCurrent(previous_);
    appState() = AppState{};
    ActivationTracker::instance().reset();
}

QString FreshSession::path(const QString& name) const {
    return folder_.filePath(name);
}

std::string FreshSession::filePath(const QString& name) const {
    return QFile::encodeName(path(name)).toStdString();
}

QByteArray FreshSession::read(const QString& name) const {
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void FreshSession::write(const QString& name, const QByteArray& bytes) const {
    QFile file(path(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

bool activate(QWidget* window) {
    if (!window->isVisible()) window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) return false;
    // The activation behaviour runs from the event loop just after.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return true;
}

}  // namespace raffolo::testing
