/*
 * Hands the main window's import/export command to ImportExportWindow::open.
 */
#include "ui/importexportwindow.h"
#include "ui/mainwindow.h"

namespace raffolo {

void MainWindow::importExport() {
    ImportExportWindow::open();
}

}  // namespace raffolo
