#pragma once
// Runs a window's activation behaviour when it becomes the program's active
// window coming from another tracked window of the program, and on its first
// showing (also when the window manager does not give it the focus, provided
// no program window is active). Message boxes, input boxes and file dialogs
// are not tracked, so their closing does not count; nor does a return from
// another application.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace raffolo {

class ActivationTracker : public QObject {
    Q_OBJECT
public:
    static ActivationTracker& instance();

    // `onActivated` runs from the event loop, just after `window` became
    // active, as a command (after the one running, if any); forgetting
    // happens when the window is destroyed. A tracked window counts among
    // the program's windows (programwindows.h).
    void track(QWidget* window, std::function<void()> onActivated);
    // Runs `window`'s behaviour now, as if it had just become active, so that
    // its coming forward next does not run it again (a command about to
    // fill it from another window runs after it, not before).
    void activateNow(QWidget* window);
    // Forgets which window was active last, so the next activation of any
    // tracked window runs its behaviour (as on a fresh start).
    void reset() { lastActive_.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ActivationTracker() = default;
    void runLater(QWidget* window);  // makes `window` the last active and runs its hook
    QPointer<QWidget> lastActive_;
    std::unordered_map<QObject*, std::function<void()>> hooks_;
    std::unordered_set<QObject*> shown_;  // windows shown at least once
};

}  // namespace raffolo
