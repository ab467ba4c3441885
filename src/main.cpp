#include "ui/application.h"
#include "ui/mainwindow.h"

int main(int argc, char** argv) {
    raffolo::Application app(argc, argv);
    raffolo::MainWindow window;
    window.show();
    return app.exec();
}
