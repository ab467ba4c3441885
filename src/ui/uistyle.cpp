#include "ui/uistyle.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace raffolo {

void styleCaptionLabel(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    label->setPalette(palette);
}

QPushButton* makeButton(QWidget* window, const char* name, const char* caption,
                        const char* tooltip) {
    auto* button = new QPushButton(QString::fromLatin1(caption), window);
    button->setObjectName(QString::fromLatin1(name));
    QString spoken = button->text();
    spoken.remove(QLatin1Char('&'));
    button->setAccessibleName(spoken);
    if (tooltip) button->setToolTip(QString::fromLatin1(tooltip));
    button->setAutoDefault(false);
    return button;
}

}  // namespace raffolo
