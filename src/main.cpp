#include "ui/application.h"
#include "ui/mainwindow.h"
#include "ui/workfolder.h"

int main(int argc, char** argv) {
    raffolo::Application app(argc, argv);
    if (!raffolo::startInWorkFolder(app.arguments())) return 1;
    raffolo::MainWindow window;
    window.show();
    return app.exec();
}
