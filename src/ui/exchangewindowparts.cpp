#include "ui/exchangewindowparts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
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

FilePart addFilePart(QWidget* window, TwipsLayout& layout, const ExchangeChecks& checks,
                     const FilePartLayout& spec) {
    FilePart part;
    QLabel* caption = addCaption(window, layout, spec.caption.name, spec.captionText,
                                 spec.caption.left, spec.caption.top);
    part.fileName = new QLineEdit(QString::fromLatin1(spec.boxText), window);
    part.fileName->setObjectName(QString::fromLatin1(spec.boxName));
    part.fileName->setAccessibleName(caption->text().chopped(1));  // without the colon
    caption->setBuddy(part.fileName);
    const auto place = [&layout](QWidget* control, const TwipsRect& r) {
        layout.place(control, r.left, r.top, r.width, r.height);
    };
    place(part.fileName, spec.box);
    part.browse = makeButton(window, spec.browseName, "&Browse");
    place(part.browse, spec.browse);
    part.run = makeButton(window, spec.runName, spec.runCaption);
    place(part.run, spec.run);
    part.cancel = makeButton(window, spec.cancelName, "&Cancel");
    place(part.cancel, spec.cancel);
    part.progress = addProgressBar(window, layout, spec.barName, spec.barSpokenName, spec.zero,
                                   spec.bar, spec.hundred);

    QWidget* previous = nullptr;
    auto chain = [&previous](QWidget* next) {
        if (previous) QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (int code = 1; code <= kExchangeFieldCount; ++code) chain(checks.box(code));
    for (QWidget* w : {static_cast<QWidget*>(part.fileName), static_cast<QWidget*>(part.browse),
                       static_cast<QWidget*>(part.run), static_cast<QWidget*>(part.cancel)})
        chain(w);
    return part;
}

}  // namespace raffolo
