#pragma once
// What the program's windows do alike: coming to the front, one window of a
// kind at a time, and Escape pressing the window's way out.

#include <QWidget>
#include <functional>

class QAbstractButton;

namespace raffolo {

// Shows `window` and brings it to the front as the active window.
void showAndRaise(QWidget* window);

// Brings forward the first visible top-level window for which `isOne` holds,
// or shows the new one `create` makes.
void showSingleWhere(const std::function<bool(const QWidget*)>& isOne,
                     const std::function<QWidget*()>& create);

// Brings forward the visible window of class `Window`, or shows the new one
// `create` makes.
template <class Window>
void showSingle(const std::function<QWidget*()>& create) {
    showSingleWhere(
        [](const QWidget* window) { return qobject_cast<const Window*>(window) != nullptr; },
        create);
}

// Escape anywhere in `window` presses `button`.
void pressOnEscape(QWidget* window, QAbstractButton* button);

}  // namespace raffolo
