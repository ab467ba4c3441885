#include "ui/mainwindow.h"

namespace raffolo {

void MainWindow::editRecord() {}
void MainWindow::deleteRecord() {}
void MainWindow::deleteAll() {}
void MainWindow::clearOmits() {}
void MainWindow::alphabetize() {}
void MainWindow::chooseSource() {}

}  // namespace raffolo
