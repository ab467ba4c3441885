#include "ui/activationtracker.h"

#include <QEvent>
#include <QTimer>

#include "ui/commandguard.h"

namespace raffolo {

ActivationTracker& ActivationTracker::instance() {
    static ActivationTracker* tracker = new ActivationTracker;
    return *tracker;
}

void ActivationTracker::track(QWidget* window, std::function<void()> onActivated) {
    hooks_[window] = std::move(onActivated);
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this](QObject* gone) { hooks_.erase(gone); });
}

bool ActivationTracker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        auto* window = static_cast<QWidget*>(watched);
        if (lastActive_ != window) {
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
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace raffolo
