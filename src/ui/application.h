#pragma once
// The program's QApplication: a last guard that turns any exception escaping
// an event handler into a message instead of ending the program.

#include <QApplication>

namespace raffolo {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace raffolo
