#include "ui/historywindow.h"

#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>

#include "reports/listreport.h"
#include "store/appstate.h"
#include "store/historysearch.h"
#include "ui/activationtracker.h"
#include "ui/dialogs.h"
#include "ui/errorboundary.h"
#include "ui/reportviewer.h"
#include "ui/session.h"
#include "ui/text.h"
#include "ui/twipslayout.h"
#include "ui/uistyle.h"

namespace raffolo {

namespace {

QLabel* addLabel(QWidget* window, const char* name, const char* caption) {
    auto* label = new QLabel(QString::fromLatin1(caption), window);
    label->setObjectName(QString::fromLatin1(name));
    styleCaptionLabel(label);
    return label;
}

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

    QLabel* label3 =
        addLabel(this, "Label3", "Enter dates as MM/DD/YYYY, leave blank for entire file.");
    QLabel* label1 = addLabel(this, "Label1", "From Date:");
    QLabel* label2 = addLabel(this, "Label2", "To Date:");
    txtFrom_ = addDateBox(this, "txtFrom", label1, "From Date");
    txtTo_ = addDateBox(this, "txtTo", label2, "To Date");
    list1_ = new QListWidget(this);
    list1_->setObjectName(QStringLiteral("List1"));
    list1_->setAccessibleName(QStringLiteral("Picks listed from the history file"));
    list1_->setUniformItemSizes(true);
    QPushButton* command1 = makeButton(this, "Command1", "&Search");
    QPushButton* command3 = makeButton(this, "Command3", "&Print");
    QPushButton* command2 = makeButton(this, "Command2", "&Cancel");

    TwipsLayout layout(this);
    layout.placeLabel(label3, 2760, 120);
    layout.placeLabel(label1, 360, 480);
    layout.place(txtFrom_, 360, 720, 1215, 285);
    layout.placeLabel(label2, 7440, 480);
    layout.place(txtTo_, 7440, 720, 1215, 285);
    layout.place(list1_, 120, 1200, 8655, 4545);
    layout.place(command1, 360, 6000, 1215, 375);
    layout.place(command3, 3120, 6000, 1215, 375);
    layout.place(command2, 5760, 6000, 1215, 375);
    layout.finish(8880, 6570);

    QWidget::setTabOrder(txtFrom_, txtTo_);
    QWidget::setTabOrder(txtTo_, list1_);
    QWidget::setTabOrder(list1_, command1);
    QWidget::setTabOrder(command1, command3);
    QWidget::setTabOrder(command3, command2);

    connect(command1, &QPushButton::clicked, this, &HistoryWindow::search);
    connect(command3, &QPushButton::clicked, this, &HistoryWindow::print);
    connect(command2, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    ActivationTracker::instance().track(this, [this] { activate(); });
}

void HistoryWindow::activate() {
    list1_->clear();
    txtFrom_->clear();
    txtTo_->clear();
    txtFrom_->setFocus();
}

void HistoryWindow::search() {
    guarded(this, [&] {
        const auto lines = searchHistory(*appState().files, kHistoryFileName,
                                         toFileText(txtFrom_->text()), toFileText(txtTo_->text()));
        if (!lines) {
            dialogs().message(this, QStringLiteral("There are no records in the history file."));
            return;
        }
        QStringList items;
        items.reserve(static_cast<qsizetype>(lines->size()));
        for (const std::string& line : *lines) items << toQString(line);
        list1_->addItems(items);
    });
}

void HistoryWindow::print() {
    if (list1_->count() == 0) {
        dialogs().message(this, QStringLiteral("There are no results to print out."));
        return;
    }
    if (guarded(this, [&] {
            writeHistoryReport(*appState().files, kResultsReportName, listLines(list1_));
        }))
        showReport(this, kResultsReportName);
}

}  // namespace raffolo
