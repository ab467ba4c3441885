#pragma once
// The program's QApplication: it runs one command at a time (commandguard.h),
// and a last guard turns any exception escaping an event handler into a
// message instead of ending the program.

#include <QApplication>

namespace raffolo {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    bool deliver(QObject* receiver, QEvent* event);
};

}  // namespace raffolo
