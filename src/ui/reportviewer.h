#pragma once
// What the report commands share in the ui: a list's lines in file text, and
// opening a written report in the text editor.

#include <string>
#include <vector>

class QListWidget;
class QWidget;

namespace raffolo {

// The lines of `list`, first to last, in the file code page.
std::vector<std::string> listLines(const QListWidget* list);

// Starts the text editor on the report `fileName` in the working folder,
// without waiting; when it cannot be started, says so (then or once the
// launcher has given up), naming the report by its full path and the reason;
// the report stays written.
void showReport(QWidget* parent, const char* fileName);

}  // namespace raffolo
