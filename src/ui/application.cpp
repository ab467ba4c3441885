/*
 * Sets up the program's name, version, desktop id and icon, and routes every event through notify,
 * which lets one user command run at a time and turns an escaping exception into a reported
 * message.
 */
#include "ui/application.h"

#include <QDirIterator>

#include "ui/commandguard.h"
#include "ui/dialogs.h"
#include "ui/errorboundary.h"

namespace raffolo {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromLatin1(kProgramTitle));
    setApplicationVersion(QStringLiteral(RAFFOLO_VERSION));
    setDesktopFileName(QStringLiteral(RAFFOLO_APP_ID));
    setWindowIcon(programIcon());
}

QIcon Application::programIcon() {
    // One file per size, as the desktop's icon theme holds them.
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons/hicolor"));
    while (sizes.hasNext())
        icon.addFile(sizes.next() + QStringLiteral("/apps/" RAFFOLO_APP_ID ".png"));
    return icon;
}

bool Application::notify(QObject* receiver, QEvent* event) {
    // Events isUserAction does not count are delivered even while a command runs.
    if (!CommandGuard::isUserAction(receiver, event)) return deliver(receiver, event);
    // A further user action during a command goes to refuse and is not delivered.
    if (CommandGuard::busy()) return CommandGuard::refuse(event);
    CommandScope command;
    return deliver(receiver, event);
}

bool Application::deliver(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCaughtException(nullptr);
    }
    // An event whose handler threw counts as not handled.
    return false;
}

}  // namespace raffolo
