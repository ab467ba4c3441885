/*
 * Window helpers: show and activate a window, reuse a visible window of a kind instead of opening
 * a second, and let Escape click a chosen button.
 */
#include "ui/windowbehaviour.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace raffolo {

void showAndRaise(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

void showSingleWhere(const std::function<bool(const QWidget*)>& isOne,
                     const std::function<QWidget*()>& create) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Hidden windows do not count, so a hidden one of the kind is passed over and `create`
        // makes another.
        if (window->isVisible() && isOne(window)) {
            showAndRaise(window);
            return;
        }
    }
    showAndRaise(create());
}

void pressOnEscape(QWidget* window, QAbstractButton* button) {
    // Parented to the window, the shortcut lives as long as the window does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, button, &QAbstractButton::click);
}

}  // namespace raffolo
