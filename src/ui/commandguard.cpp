#include "ui/commandguard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <deque>

#include "ui/programwindows.h"

namespace raffolo {

namespace {

int depth = 0;
std::deque<std::function<void()>> waiting;
bool drainPosted = false;

// Runs the work that waited for the last command, each as a command of its
// own, from the event loop rather than from inside the scope that ended.
void postDrain() {
    if (drainPosted || waiting.empty() || !QCoreApplication::instance()) return;
    drainPosted = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        drainPosted = false;
        while (!waiting.empty() && !CommandGuard::busy()) {
            std::function<void()> work = std::move(waiting.front());
            waiting.pop_front();
            CommandGuard::whenIdle(std::move(work));
        }
    });
}

// The program window `receiver` belongs to, or nullptr: a shortcut object
// belongs to the window of the widget it lives in.
const QWidget* programWindowOf(const QObject* receiver) {
    const QObject* object = receiver;
    while (object && !object->isWidgetType()) object = object->parent();
    if (!object) return nullptr;
    const QWidget* window = static_cast<const QWidget*>(object)->window();
    return isProgramWindow(window) ? window : nullptr;
}

}  // namespace

CommandScope::CommandScope() {
    ++depth;
}

CommandScope::~CommandScope() {
    if (--depth == 0) postDrain();
}

bool CommandGuard::busy() {
    return depth > 0;
}

void CommandGuard::whenIdle(std::function<void()> work) {
    if (busy()) {
        waiting.push_back(std::move(work));
        return;
    }
    CommandScope command;
    work();
}

bool CommandGuard::isUserAction(const QObject* receiver, const QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
            break;
        case QEvent::Close:
            // A window closing itself at the end of its command is no action.
            if (!event->spontaneous()) return false;
            break;
        case QEvent::Timer:
            // An access key presses its button a moment later, from a timer.
            if (!qobject_cast<const QAbstractButton*>(receiver)) return false;
            break;
        default:
            return false;
    }
    return programWindowOf(receiver) != nullptr;
}

bool CommandGuard::refuse(QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
        QApplication::beep();
    event->ignore();
    return true;
}

}  // namespace raffolo
