#include "ui/mainwindow.h"

namespace raffolo {

void MainWindow::importExport() {}

}  // namespace raffolo
