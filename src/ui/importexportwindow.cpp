#include "ui/importexportwindow.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "ui/activationtracker.h"
#include "ui/exportwindow.h"
#include "ui/importwindow.h"
#include "ui/twipslayout.h"
#include "ui/uistyle.h"
#include "ui/windowbehaviour.h"

namespace raffolo {

namespace {

const char* const kExplanation =
    "This will allow you to import and export data to and from Raffolo. The data can only be "
    "imported from a comma-delimited ASCII file. All text fields need to be surrounded in quote "
    "marks. All data that is to be exported from Raffolo will be exported to a comma-delimited "
    "ASCII text file with quote marks surrounding the text fields.";

QPointer<ImportExportWindow> theChooser;
QPointer<ImportWindow> theImportWindow;
QPointer<ExportWindow> theExportWindow;

// After a successful import or export, the chooser (if there is one) hides.
void hideChooser() {
    if (theChooser) theChooser->hide();
}

}  // namespace

ImportExportWindow::ImportExportWindow() {
    setObjectName(QStringLiteral("frmImportExport"));
    setWindowTitle(QStringLiteral("Raffolo 2.00 - Import/Export Data"));
    setAttribute(Qt::WA_DeleteOnClose);
    TwipsLayout layout(this);

    auto* explanation = new QLabel(QString::fromLatin1(kExplanation), this);
    explanation->setObjectName(QStringLiteral("Label1"));
    explanation->setWordWrap(true);
    explanation->setFrameShape(QFrame::Box);
    explanation->setAutoFillBackground(true);
    QPalette colours = explanation->palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Base));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::Text));
    explanation->setPalette(colours);
    explanation->setAccessibleName(QStringLiteral("About import and export"));
    explanation->setAccessibleDescription(explanation->text());
    layout.place(explanation, 120, 120, 6975, 975);

    auto* importData =
        makeButton(this, "cmdImportData", "&Import Data", "Import Data From ASCII File.");
    auto* exportData =
        makeButton(this, "cmdExportData", "&Export Data", "Export Data To ASCII File.");
    auto* quit = makeButton(this, "cmdQuit", "&Cancel", "Cancel This Operation.");
    layout.place(importData, 120, 1200, 1215, 495);
    layout.place(exportData, 3000, 1200, 1215, 495);
    layout.place(quit, 5880, 1200, 1215, 495);
    layout.finish(7230, 1815);

    connect(importData, &QPushButton::clicked, this, &ImportExportWindow::showImport);
    connect(exportData, &QPushButton::clicked, this, &ImportExportWindow::showExport);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    pressOnEscape(this, quit);

    // No behaviour of its own, but switching here counts as leaving the
    // import and export windows.
    ActivationTracker::instance().track(this, [] {});
}

ImportExportWindow* ImportExportWindow::open() {
    if (!theChooser || theChooser->closed_) theChooser = new ImportExportWindow;
    showAndRaise(theChooser);
    return theChooser;
}

void ImportExportWindow::closeEvent(QCloseEvent* event) {
    // Closing deletes the window later; from now on a new one is wanted.
    closed_ = true;
    QWidget::closeEvent(event);
}

// The import and export windows are only ever hidden by closing, which
// deletes them later: one that is no longer visible is on its way out.
void ImportExportWindow::showImport() {
    if (!theImportWindow || !theImportWindow->isVisible()) {
        theImportWindow = new ImportWindow;
        connect(theImportWindow, &ImportWindow::imported, theImportWindow, &hideChooser);
    }
    showAndRaise(theImportWindow);
}

void ImportExportWindow::showExport() {
    if (!theExportWindow || !theExportWindow->isVisible()) {
        theExportWindow = new ExportWindow;
        connect(theExportWindow, &ExportWindow::exported, theExportWindow, &hideChooser);
    }
    showAndRaise(theExportWindow);
}

}  // namespace raffolo
