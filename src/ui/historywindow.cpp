/*
 * Builds the history window: a From and a To box, a list of matched picks, and Search, Print,
 * Cancel and Draws buttons placed in twips. Search passes both box texts to searchHistory over the
 * application's files, fills the list with the lines it returns, and warns when more picks matched
 * than the list is given. Print writes the listed lines as the results report and then shows it.
 * Every activation empties the list and both boxes through activate.
 */
#include "ui/historywindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "reports/listreport.h"
#include "commands/appstate.h"
#include "commands/historysearch.h"
#include "ui/activationtracker.h"
#include "ui/dialogs.h"
#include "ui/drawcheckwindow.h"
#include "ui/errorboundary.h"
#include "ui/growingwindow.h"
#include "ui/reportviewer.h"
#include "ui/session.h"
#include "ui/text.h"
#include "ui/twipslayout.h"
#include "ui/uistyle.h"
#include "ui/windowbehaviour.h"

namespace raffolo {

namespace {

QLabel* addLabel(QWidget* window, const char* name, const char* caption) {
    auto* label = new QLabel(QString::fromLatin1(caption), window);
    label->setObjectName(QString::fromLatin1(name));
    styleCaptionLabel(label);
    return label;
}

// The label becomes the box's buddy, which ties its caption to the box for keyboard focus; spoken
// is the name assistive technology reads for the box.
QLineEdit* addDateBox(QWidget* window, const char* name, QLabel* label, const char* spoken) {
    auto* box = new QLineEdit(window);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(QString::fromLatin1(spoken));
    label->setBuddy(box);
    return box;
}

}  // namespace

HistoryWindow::HistoryWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("Raffolo History File"));
    setAttribute(Qt::WA_DeleteOnClose);

    QLabel* dateHint =
        addLabel(this, "Label3", "Enter dates as MM/DD/YYYY, leave blank for entire file.");
    QLabel* fromLabel = addLabel(this, "Label1", "From Date:");
    QLabel* toLabel = addLabel(this, "Label2", "To Date:");
    txtFrom_ = addDateBox(this, "txtFrom", fromLabel, "From Date");
    txtTo_ = addDateBox(this, "txtTo", toLabel, "To Date");
    picksList_ = new QListWidget(this);
    picksList_->setObjectName(QStringLiteral("List1"));
    picksList_->setAccessibleName(QStringLiteral("Picks listed from the history file"));
    picksList_->setUniformItemSizes(true);
    QPushButton* searchButton = makeButton(this, "Command1", "&Search");
    QPushButton* printButton = makeButton(this, "Command3", "&Print");
    QPushButton* cancelButton = makeButton(this, "Command2", "&Cancel");
    // The draws window, beside the window's own buttons.
    QPushButton* drawsButton = makeButton(this, "cmdDraws", "&Draws...");

    // Positions and sizes are in twips, given as left, top, width and height; placeLabel takes
    // only the left and top, and finish takes the window's own width and height.
    TwipsLayout layout(this);
    layout.placeLabel(dateHint, 2760, 120);
    layout.placeLabel(fromLabel, 360, 480);
    layout.place(txtFrom_, 360, 720, 1215, 285);
    layout.placeLabel(toLabel, 7440, 480);
    layout.place(txtTo_, 7440, 720, 1215, 285);
    layout.place(picksList_, 120, 1200, 8655, 4545);
    layout.place(searchButton, 360, 6000, 1215, 375);
    layout.place(printButton, 3120, 6000, 1215, 375);
    layout.place(cancelButton, 5760, 6000, 1215, 375);
    layout.place(drawsButton, 7440, 6000, 1215, 375);
    layout.finish(8880, 6570);
    // On a resize the list takes the added room, the To box and its caption keep their distance
    // from the right edge, and the three lower-left buttons keep theirs from the bottom.
    letGrow(this, {{toLabel, MovesRight},
                   {txtTo_, MovesRight},
                   {picksList_, Grows},
                   {searchButton, MovesDown},
                   {printButton, MovesDown},
                   {cancelButton, MovesDown}});
    tipCutLines(picksList_);

    QWidget::setTabOrder(txtFrom_, txtTo_);
    QWidget::setTabOrder(txtTo_, picksList_);
    QWidget::setTabOrder(picksList_, searchButton);
    QWidget::setTabOrder(searchButton, printButton);
    QWidget::setTabOrder(printButton, cancelButton);
    QWidget::setTabOrder(cancelButton, drawsButton);

    connect(searchButton, &QPushButton::clicked, this, &HistoryWindow::search);
    connect(printButton, &QPushButton::clicked, this, &HistoryWindow::print);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(drawsButton, &QPushButton::clicked, this,
            [] { showSingle<DrawCheckWindow>([] { return new DrawCheckWindow; }); });
    pressOnEscape(this, cancelButton);

    // activate runs each time this window becomes the active one, so every return to it starts
    // with an empty list and empty boxes.
    ActivationTracker::instance().track(this, [this] { activate(); });
}

void HistoryWindow::activate() {
    picksList_->clear();
    txtFrom_->clear();
    txtTo_->clear();
    txtFrom_->setFocus();
}

void HistoryWindow::search() {
    // guarded runs the search inside the error boundary; nothing follows the search, so its result
    // is not checked.
    guarded(this, [&] {
        std::int64_t matched = 0;
        // matched receives the number of picks that matched, which can be more than the number of
        // lines returned; a result that tests false means the file holds no records at all.
        const auto lines =
            searchHistory(*appState().files, kHistoryFileName, toFileText(txtFrom_->text()),
                          toFileText(txtTo_->text()), &matched);
        if (!lines) {
            dialogs().message(this, QStringLiteral("There are no records in the history file."));
            return;
        }
        // The lines are converted first and then added in one call rather than one at a time.
        QStringList items;
        items.reserve(static_cast<qsizetype>(lines->size()));
        for (const std::string& line : *lines) items << toQString(line);
        picksList_->addItems(items);
        // Only when matched exceeds kMostListedPicks does the list hold fewer than all the
        // matches; the message then names the file's full path and both counts.
        if (matched > kMostListedPicks)
            dialogs().message(
                this, QStringLiteral("The history file %1 holds %2 picks that match; the list "
                                     "shows the first %3 of them, as many as it can hold. Type a "
                                     "narrower From and To to list the others.")
                          .arg(QString::fromStdString(appState().files->absolutePath(kHistoryFileName)))
                          .arg(matched)
                          .arg(kMostListedPicks));
    });
}

void HistoryWindow::print() {
    // An empty list has nothing to print, whether no search has run yet or activation has just
    // cleared it.
    if (picksList_->count() == 0) {
        dialogs().message(this, QStringLiteral("There are no results to print out."));
        return;
    }
    // The report holds the list's lines as they are shown, together with the database path; it is
    // shown only when guarded reports that the write finished.
    if (guarded(this, [&] {
            writeHistoryReport(*appState().files, kResultsReportName, listLines(picksList_),
                               appState().databasePath);
        }))
        showReport(this, kResultsReportName);
}

}  // namespace raffolo
