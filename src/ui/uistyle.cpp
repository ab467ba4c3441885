#include "ui/uistyle.h"

#include <QLabel>
#include <QPalette>

namespace raffolo {

void styleCaptionLabel(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    label->setPalette(palette);
}

}  // namespace raffolo
