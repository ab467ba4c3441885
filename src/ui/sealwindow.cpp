/*
 * Builds the notice window of one sealed draw: a heading, the fingerprint in large bold
 * fixed-width type, the details of what the draw picks and which public value it waits for, and
 * Print and Close buttons. The window prints nothing itself. Print only emits printRequested with
 * the draw's number, and Close or Escape closes the window, which then deletes itself.
 */
#include "ui/sealwindow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/uistyle.h"
#include "ui/windowbehaviour.h"

namespace raffolo {

SealWindow::SealWindow(const SealedDraw& sealed, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmSeal"));
    setWindowTitle(QStringLiteral("Raffolo Sealed Draw %1").arg(sealed.draw));
    // The window is freed when it closes, so a caller must not keep a plain pointer to it past
    // that point.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* heading = new QLabel(
        QStringLiteral("Draw %1 is sealed. Its fingerprint:").arg(sealed.draw), this);
    auto* fingerprint = new QLabel(QString::fromStdString(sealed.fingerprint), this);
    fingerprint->setObjectName(QStringLiteral("lblFingerprint"));
    // Read out whole, the value with what it is.
    fingerprint->setAccessibleName(QStringLiteral("Fingerprint of sealed draw %1: %2")
                                       .arg(sealed.draw)
                                       .arg(QString::fromStdString(sealed.fingerprint)));
    // Fixed-width type at three times the window's point size, so each character of the
    // fingerprint stands apart for a photograph.
    QFont large = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    large.setPointSizeF(font().pointSizeF() * 3);
    large.setBold(true);
    fingerprint->setFont(large);
    fingerprint->setAlignment(Qt::AlignCenter);
    // The fingerprint can be selected and copied with the mouse but cannot be edited.
    fingerprint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Each two-argument arg fills the lowest placeholders left. The first call fills %1 and %2,
    // the records count then takes %3, the next call fills %4 to %6, and the last fills %7. An
    // asked value of 1 reads "1 person"; any other, such as 3, reads "3 people".
    auto* details = new QLabel(
        QStringLiteral("It will pick %1 from %2 (%3 records, as they are now).\n"
                       "Public value to be mixed in: %4 (%5).\n"
                       "Sealed on %6 (UTC).\n\n"
                       "Show or print this before the public value is known. At the draw, choose "
                       "draw %7 in the draws window, press Run Sealed Draw and type the public "
                       "value.")
            .arg(sealed.asked == 1 ? QStringLiteral("1 person")
                                   : QStringLiteral("%1 people").arg(sealed.asked),
                 QString::fromStdString(sealed.database))
            .arg(sealed.records)
            .arg(QString::fromStdString(sealed.publicSource),
                 QString::fromStdString(publicRulesText(sealed.publicNumbers, sealed.publicLimits)),
                 QString::fromStdString(sealed.time))
            .arg(sealed.draw),
        this);
    details->setObjectName(QStringLiteral("lblSealDetails"));
    details->setWordWrap(true);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* printButton = makeButton(this, "cmdPrintNotice", "&Print Notice");
    QPushButton* closeButton = makeButton(this, "cmdClose", "&Close");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(printButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(fingerprint);
    layout->addWidget(details);
    layout->addLayout(buttons);

    // The number is copied into the lambda because sealed is only a reference, and it may be gone
    // by the time Print is clicked.
    const std::int64_t draw = sealed.draw;
    connect(printButton, &QPushButton::clicked, this, [this, draw] { emit printRequested(draw); });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    pressOnEscape(this, closeButton);
}

}  // namespace raffolo
