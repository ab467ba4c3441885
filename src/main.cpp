#include "ui/application.h"
#include "ui/drawcommands.h"
#include "ui/mainwindow.h"
#include "ui/workfolder.h"

int main(int argc, char** argv) {
    // Checking the draws needs no display: it runs before any window system.
    if (const int status = raffolo::runCheckDraws(argc, argv); status >= 0) return status;
    raffolo::Application app(argc, argv);
    if (!raffolo::startInWorkFolder(app.arguments())) return 1;
    raffolo::completeInterruptedPicks();
    raffolo::MainWindow window;
    window.show();
    return app.exec();
}
