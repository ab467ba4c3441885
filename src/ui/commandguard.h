#pragma once
// One command at a time. A command is what a user's action on one of the
// program's windows sets off (a click, a key, an access key, closing a
// window from its title bar), with every box and progress window it shows
// until it returns; a window's activation behaviour is one too. While one
// runs, every user action on the program's windows is refused, whatever
// turns the event loop meanwhile (a progress window, a message box), so no
// command ever runs inside another. The program's QApplication::notify
// decides each event through here.

#include <functional>

class QEvent;
class QObject;

namespace raffolo {

class CommandGuard {
public:
    // True while a command runs.
    static bool busy();
    // Runs `work` as a command now when none runs, else as soon as the
    // running one has ended.
    static void whenIdle(std::function<void()> work);

    // True when `event` for `receiver` is a user's action on one of the
    // program's windows (message boxes, questions, file dialogs and progress
    // windows are not theirs): it starts a command, or is refused.
    static bool isUserAction(const QObject* receiver, const QEvent* event);
    // Refuses a user's action while a command runs: it goes nowhere (a
    // window's close is declined). Returns what notify() returns.
    static bool refuse(QEvent* event);
};

// Marks a command as running for its lifetime; scopes nest.
class CommandScope {
public:
    CommandScope();
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;
};

}  // namespace raffolo
