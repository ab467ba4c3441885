/*
 * Creates the eleven exchange check boxes on a window and places them by field code. It keeps them
 * indexed by code minus one, so ticks() reads them back in field order.
 */
#include "ui/exchangechecks.h"

#include <QCheckBox>

#include "ui/twipslayout.h"

namespace raffolo {

ExchangeChecks::ExchangeChecks(QWidget* window, TwipsLayout& layout, int leftColumn,
                               int rightColumn, const std::array<int, 5>& tops, int codeTop) {
    for (const ExchangeField& field : kExchangeFields) {
        auto* box = new QCheckBox(QString::fromLatin1(field.caption), window);
        box->setObjectName(QStringLiteral("Check%1").arg(field.fieldCode));
        box->setAccessibleName(QString::fromLatin1(field.caption));
        // Codes 1 to 5 fill the left column and 6 to 10 the right column at the same tops, while
        // 11 sits lower and shorter. Code 7, for example, gives k = 6, the right column and
        // tops[1].
        const int k = field.fieldCode - 1;
        if (k < 5) {
            layout.place(box, leftColumn, tops[static_cast<std::size_t>(k)], 1215, 495);
        } else if (k < 10) {
            layout.place(box, rightColumn, tops[static_cast<std::size_t>(k - 5)], 1215, 495);
        } else {
            layout.place(box, rightColumn, codeTop, 1215, 375);
        }
        boxes_[static_cast<std::size_t>(k)] = box;
    }
}

ExchangeTicks ExchangeChecks::ticks() const {
    ExchangeTicks ticks{};
    for (std::size_t k = 0; k < boxes_.size(); ++k) ticks[k] = boxes_[k]->isChecked();
    return ticks;
}

void ExchangeChecks::untickAll() {
    for (QCheckBox* box : boxes_) box->setChecked(false);
}

}  // namespace raffolo
