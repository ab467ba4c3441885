#include "ui/reportviewer.h"

#include <QListWidget>

#include "ui/dialogs.h"
#include "ui/text.h"

namespace raffolo {

std::vector<std::string> listLines(const QListWidget* list) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(list->count()));
    for (int i = 0; i < list->count(); ++i) lines.push_back(toFileText(list->item(i)->text()));
    return lines;
}

void showReport(QWidget* parent, const char* fileName) {
    const QString name = QString::fromLatin1(fileName);
    if (dialogs().startEditor(name)) return;
    dialogs().message(parent,
                      QStringLiteral("The report \"%1\" has been written, but the text editor "
                                     "could not be started to show it. Open it with any text "
                                     "editor.")
                          .arg(displayPath(fileName)),
                      QString(), Dialogs::Icon::Information);
}

}  // namespace raffolo
