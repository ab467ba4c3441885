#pragma once
// What the program's windows do alike: coming to the front, one window of a
// kind at a time, and Escape pressing the window's way out.

#include <QString>
#include <functional>

class QAbstractButton;
class QWidget;

namespace raffolo {

// Shows `window` and brings it to the front as the active window.
void showAndRaise(QWidget* window);

// Brings forward the visible window named `objectName`, or shows the new
// one `create` makes.
void showSingle(const QString& objectName, const std::function<QWidget*()>& create);

// Escape anywhere in `window` presses `button`.
void pressOnEscape(QWidget* window, QAbstractButton* button);

}  // namespace raffolo
