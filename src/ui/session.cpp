#include "ui/session.h"

#include "files/file.h"
#include "ui/dialogs.h"
#include "ui/errorboundary.h"
#include "ui/text.h"

namespace raffolo {

AppState& appState() {
    static AppState state;
    return state;
}

bool mayChangeDatabase(QWidget* parent) {
    return guarded(parent, [] { requireOwnership(appState()); });
}

void tellWhenInUse(QWidget* parent) {
    const AppState& state = appState();
    if (!state.databaseLock.inUse()) return;
    dialogs().message(parent,
                      QStringLiteral("The database \"%1\" is in use by another copy of Raffolo.\n\n"
                                     "This copy opens it read-only: you can browse, locate, "
                                     "export and print, but not change it.")
                          .arg(fromPath(state.files->absolutePath(state.databasePath))),
                      QString(), Dialogs::Icon::Information);
}

}  // namespace raffolo
