#include "ui/mainwindow.h"

namespace raffolo {

void MainWindow::pick() {}
void MainWindow::printResults() {}
void MainWindow::printListing() {}
void MainWindow::viewHistory() {}

}  // namespace raffolo
