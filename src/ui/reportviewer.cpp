/*
 * Supplies the report commands with a list's lines in file text, and opens a written report in the
 * text editor, reporting any failure in a message box.
 */
#include "ui/reportviewer.h"

#include <QListWidget>
#include <QPointer>

#include "ui/dialogs.h"
#include "ui/text.h"

namespace raffolo {

std::vector<std::string> listLines(const QListWidget* list) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(list->count()));
    // Each line goes through toFileText, in list order.
    for (int i = 0; i < list->count(); ++i) lines.push_back(toFileText(list->item(i)->text()));
    return lines;
}

void showReport(QWidget* parent, const char* fileName) {
    const QString name = QString::fromLatin1(fileName);
    // The launcher may give up after the command has ended and its window
    // has closed.
    const QPointer<QWidget> window(parent);
    const QString path = displayPath(fileName);
    // The callback captures the window guard and the full path by value, since it may run after
    // showReport has returned.
    dialogs().startEditor(name, [window, path](const QString& reason) {
        dialogs().message(window,
                          QStringLiteral("The report \"%1\" has been written, but no text editor "
                                         "could be started to show it: %2.\n\nOpen it with any "
                                         "text editor.")
                              .arg(path, reason),
                          QString(), Dialogs::Icon::Information);
    });
}

}  // namespace raffolo
