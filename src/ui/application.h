#pragma once
// The program's QApplication: it runs one command at a time (commandguard.h),
// and a last guard turns any exception escaping an event handler into a
// message instead of ending the program. It also gives every window the
// program's icon.

#include <QApplication>
#include <QIcon>

namespace raffolo {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // The program's own icon in every size it is shipped in.
    static QIcon programIcon();

private:
    bool deliver(QObject* receiver, QEvent* event);
};

}  // namespace raffolo
