#include "ui/application.h"
#include "ui/commandline.h"
#include "ui/drawcommands.h"
#include "ui/mainwindow.h"
#include "ui/workfolder.h"

int main(int argc, char** argv) {
    // The help, the version and checking the draws need no display: they run
    // before any window system.
    if (const int status = raffolo::runWithoutWindows(argc, argv); status >= 0) return status;
    raffolo::Application app(argc, argv);
    if (!raffolo::startInWorkFolder(app.arguments())) return 1;
    raffolo::completeInterruptedPicks();
    raffolo::MainWindow window;
    window.show();
    return app.exec();
}
