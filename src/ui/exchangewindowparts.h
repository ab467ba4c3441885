#pragma once
// Controls the import and export windows build alike: caption labels in the
// program's look, the progress bar between its "0%" and "100%" labels, and
// the file part under the check boxes.

#include <QPushButton>
#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace raffolo {

class ExchangeChecks;
class TwipsLayout;

struct LabelSpot {
    const char* name;
    int left;
    int top;
};

struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

// A dark blue caption label sized to its text.
QLabel* addCaption(QWidget* window, TwipsLayout& layout, const char* name, const char* caption,
                   int left, int top);

// A progress bar without text of its own, with "0%" and "100%" labels.
QProgressBar* addProgressBar(QWidget* window, TwipsLayout& layout, const char* name,
                             const char* spokenName, LabelSpot zero, TwipsRect bar,
                             LabelSpot hundred);

// The part below the check boxes that the import and export windows share:
// the file name's caption and box, Browse, the window's command, Cancel and
// the progress bar.
struct FilePartLayout {
    LabelSpot caption;
    const char* captionText;  // "Import Text File Name:"
    const char* boxName;
    const char* boxText;      // what the box holds before the first reset
    TwipsRect box;
    const char* browseName;
    TwipsRect browse;
    const char* runName;
    const char* runCaption;   // "&Import"
    TwipsRect run;
    const char* cancelName;
    TwipsRect cancel;
    const char* barName;
    const char* barSpokenName;
    LabelSpot zero;
    TwipsRect bar;
    LabelSpot hundred;
};

struct FilePart {
    QLineEdit* fileName = nullptr;
    QPushButton* browse = nullptr;
    QPushButton* run = nullptr;
    QPushButton* cancel = nullptr;
    QProgressBar* progress = nullptr;
};

// Builds the shared part; the keyboard runs through `checks` in field order,
// then the box and the three buttons.
FilePart addFilePart(QWidget* window, TwipsLayout& layout, const ExchangeChecks& checks,
                     const FilePartLayout& where);

// Browse and the window's command call `window`'s slots; Cancel closes it.
template <typename Window>
void connectFilePart(Window* window, const FilePart& part, void (Window::*browse)(),
                     void (Window::*run)()) {
    QObject::connect(part.browse, &QPushButton::clicked, window, browse);
    QObject::connect(part.run, &QPushButton::clicked, window, run);
    QObject::connect(part.cancel, &QPushButton::clicked, window, &QWidget::close);
}

}  // namespace raffolo
