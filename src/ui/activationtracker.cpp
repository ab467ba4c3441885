#include "ui/activationtracker.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include "ui/commandguard.h"
#include "ui/programwindows.h"

namespace raffolo {

ActivationTracker& ActivationTracker::instance() {
    static ActivationTracker* tracker = new ActivationTracker;
    return *tracker;
}

void ActivationTracker::track(QWidget* window, std::function<void()> onActivated) {
    hooks_[window] = std::move(onActivated);
    addProgramWindow(window);
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this](QObject* gone) {
        hooks_.erase(gone);
        shown_.erase(gone);
    });
}

bool ActivationTracker::eventFilter(QObject* watched, QEvent* event) {
    auto* window = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::WindowActivate) {
        if (lastActive_ != window) runLater(window);
    } else if (event->type() == QEvent::Show && !shown_.contains(watched)) {
        // The first showing counts even when the window manager does not hand
        // the new window the focus, as long as no other program window has it
        // (so the hand-over between the program's windows stays as it is).
        shown_.insert(watched);
        if (lastActive_ != window && QApplication::activeWindow() == nullptr) runLater(window);
    }
    return QObject::eventFilter(watched, event);
}

void ActivationTracker::activateNow(QWidget* window) {
    lastActive_ = window;
    const auto hook = hooks_.find(window);
    if (hook != hooks_.end()) hook->second();
}

void ActivationTracker::runLater(QWidget* window) {
    lastActive_ = window;
    QPointer<QWidget> guard(window);
    QTimer::singleShot(0, this, [this, guard] {
        CommandGuard::whenIdle([this, guard] {
            if (!guard) return;
            const auto hook = hooks_.find(guard.data());
            if (hook != hooks_.end()) hook->second();
        });
    });
}

}  // namespace raffolo
