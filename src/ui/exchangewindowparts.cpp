#include "ui/exchangewindowparts.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "ui/exchangechecks.h"
#include "ui/twipslayout.h"
#include "ui/uistyle.h"

namespace raffolo {

QLabel* addCaption(QWidget* window, TwipsLayout& layout, const char* name, const char* caption,
                   int left, int top) {
    auto* label = new QLabel(QString::fromLatin1(caption), window);
    label->setObjectName(QString::fromLatin1(name));
    styleCaptionLabel(label);
    layout.placeLabel(label, left, top);
    return label;
}

QProgressBar* addProgressBar(QWidget* window, TwipsLayout& layout, const char* name,
                             const char* spokenName, LabelSpot zero, TwipsRect bar,
                             LabelSpot hundred) {
    addCaption(window, layout, zero.name, "0%", zero.left, zero.top);
    auto* progress = new QProgressBar(window);
    progress->setObjectName(QString::fromLatin1(name));
    progress->setAccessibleName(QString::fromLatin1(spokenName));
    progress->setTextVisible(false);
    progress->setRange(0, 1);
    progress->setValue(0);
    layout.place(progress, bar.left, bar.top, bar.width, bar.height);
    addCaption(window, layout, hundred.name, "100%", hundred.left, hundred.top);
    return progress;
}

void setKeyboardOrder(const ExchangeChecks& checks, std::initializer_list<QWidget*> others) {
    QWidget* previous = nullptr;
    auto chain = [&previous](QWidget* next) {
        if (previous) QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (int code = 1; code <= kExchangeFieldCount; ++code) chain(checks.box(code));
    for (QWidget* w : others) chain(w);
}

}  // namespace raffolo
