/*
 * Builds the controls that the import and export windows share, from a table of names, texts and
 * twips rectangles. These are caption labels, a progress bar between percent labels, and the file
 * part: the name box, three buttons and the bar. addFilePart also sets the keyboard order, so the
 * ExchangeChecks must be built first.
 */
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
    // A range of 0 to 1 at value 0 shows an empty bar until whatever drives it sets the real
    // range.
    progress->setRange(0, 1);
    progress->setValue(0);
    layout.place(progress, bar.left, bar.top, bar.width, bar.height);
    addCaption(window, layout, hundred.name, "100%", hundred.left, hundred.top);
    return progress;
}

FilePart addFilePart(QWidget* window, TwipsLayout& layout, const ExchangeChecks& checks,
                     const FilePartLayout& where) {
    FilePart part;
    QLabel* caption = addCaption(window, layout, where.caption.name, where.captionText,
                                 where.caption.left, where.caption.top);
    part.fileName = new QLineEdit(QString::fromLatin1(where.boxText), window);
    part.fileName->setObjectName(QString::fromLatin1(where.boxName));
    // The spoken name is the caption minus its last character, so "Export Filename:" gives "Export
    // Filename".
    part.fileName->setAccessibleName(caption->text().chopped(1));  // without the colon
    // Lets the caption's mnemonic, if it has one, move focus to the box.
    caption->setBuddy(part.fileName);
    const auto place = [&layout](QWidget* control, const TwipsRect& r) {
        layout.place(control, r.left, r.top, r.width, r.height);
    };
    place(part.fileName, where.box);
    part.browse = makeButton(window, where.browseName, "&Browse");
    place(part.browse, where.browse);
    part.run = makeButton(window, where.runName, where.runCaption);
    place(part.run, where.run);
    part.cancel = makeButton(window, where.cancelName, "&Cancel");
    place(part.cancel, where.cancel);
    part.progress = addProgressBar(window, layout, where.barName, where.barSpokenName, where.zero,
                                   where.bar, where.hundred);

    // Chains each widget after the one before in the tab order: Check1 to Check11, then the name
    // box, Browse, the command and Cancel.
    QWidget* previous = nullptr;
    auto chain = [&previous](QWidget* next) {
        if (previous) QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (int code = 1; code <= kExchangeFieldCount; ++code) chain(checks.box(code));
    // The casts give the initializer list a single element type, QWidget*.
    for (QWidget* w : {static_cast<QWidget*>(part.fileName), static_cast<QWidget*>(part.browse),
                       static_cast<QWidget*>(part.run), static_cast<QWidget*>(part.cancel)})
        chain(w);
    return part;
}

}  // namespace raffolo
