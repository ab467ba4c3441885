/*
 * Shows a prize draw to the room in a full-screen window, one step at a time: an opening with the
 * fingerprints, then each prize's title followed by its winners revealed one by one, then the
 * whole list with the reserves. setDraw and setFingerprints store what is shown, and step_ holds
 * the place. Those setters and the step keys all redraw through render, which picks the page,
 * fills the labels, fits the type with scaleType and passes the newest words to a screen reader
 * through announce. Escape closes the window and F toggles full screen.
 */
#include "ui/roomscreen.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "pick/winnersnotice.h"
#include "text/fixedtext.h"
#include "ui/text.h"

namespace raffolo {

namespace {

// A person as the room hears them called: their names, or their result
// line when the database no longer holds them.
QString roomName(const DrawnPerson& person) {
    // When both names are blank, the result line is used instead. The trimmed join leaves no stray
    // space when one name is blank: "" and "B" give "B".
    const QString first = toQString(trimmed(person.firstName));
    const QString last = toQString(trimmed(person.lastName));
    if (first.isEmpty() && last.isEmpty()) return toQString(trimmed(person.line));
    return (first + QLatin1Char(' ') + last).trimmed();
}

// A place of a prize in rich text: each absent holder struck through with
// the reason, the one who replaced them beside.
QString placeHtml(const PrizePlace& place) {
    QString html;
    // Walks the chain of replacements: each absence strikes out the current holder and makes its
    // replacement the next holder, so the last one is shown in bold.
    const DrawnPerson* holder = &place.drawn;
    for (const PrizeAbsence& absence : place.absences) {
        html += QStringLiteral("<s>%1</s> <small>(absent: %2)</small> &rarr; ")
                    .arg(roomName(*holder).toHtmlEscaped(),
                         toQString(absence.reason).toHtmlEscaped());
        holder = &absence.replacement;
    }
    return html + QStringLiteral("<b>%1</b>").arg(roomName(*holder).toHtmlEscaped());
}

QString prizeTitle(const Prize& prize, std::size_t index) {
    // Numbered from 1: index 0 with the name "Car" gives "1. Car".
    return QStringLiteral("%1. %2").arg(index + 1).arg(toQString(prize.name));
}

}  // namespace

RoomScreen::RoomScreen(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmRoom"));
    setWindowTitle(QStringLiteral("Raffolo Prize Draw"));
    // Closing the window, as Escape does, deletes the screen.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0x10, 0x18, 0x30));
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);

    const auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    title_ = label("lblRoomTitle");
    heading_ = label("lblRoomPrize");
    body_ = label("lblRoomWinners");
    // Only the winners' label takes rich text; the others stay plain so names show as typed.
    body_->setTextFormat(Qt::RichText);
    latest_ = label("lblRoomLatest");
    // Focused, it is what a screen reader reads out as each winner comes.
    latest_->setFocusPolicy(Qt::StrongFocus);
    latest_->setTextFormat(Qt::PlainText);
    footer_ = label("lblRoomFingerprints");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addWidget(heading_);
    layout->addWidget(body_, 1);
    layout->addWidget(latest_);
    layout->addWidget(footer_);
    render();
}

void RoomScreen::setEvent(const QString& title) {
    title_->setText(title);
    setWindowTitle(title.isEmpty() ? QStringLiteral("Raffolo Prize Draw")
                                   : QStringLiteral("Raffolo Prize Draw: %1").arg(title));
}

void RoomScreen::setFingerprints(const QString& log, const QString& seal) {
    logFingerprint_ = log;
    sealFingerprint_ = seal;
    render();
}

void RoomScreen::setDraw(const PrizeDraw& draw) {
    // The step goes back to the opening only for a draw with a new number. Redrawing the same draw
    // keeps its place, clamped to the new step count.
    if (!draw_ || draw_->draw != draw.draw) step_ = 0;
    draw_ = draw;
    step_ = std::min(step_, steps() - 1);
    render();
}

void RoomScreen::showOn(QScreen* screen) {
    if (screen) {
        // A window handle must exist before the window can be moved to the chosen screen; with no
        // screen, the window goes full screen where it is.
        if (!windowHandle()) create();
        windowHandle()->setScreen(screen);
        setGeometry(screen->geometry());
    }
    showFullScreen();
    raise();
    activateWindow();
}

int RoomScreen::steps() const {
    if (!draw_) return 1;
    int steps = 2;  // the opening and the whole list
    // Two prizes of 1 and 3 winners give 2 + 2 + 4 = 8 steps: 0 is the opening, 1 to 2 the first
    // prize, 3 to 6 the second, and 7 the whole list.
    for (const Prize& prize : draw_->list.prizes) steps += 1 + static_cast<int>(prize.winners);
    return steps;
}

void RoomScreen::next() {
    // Stepping stops at the last page and at the opening; neither end wraps.
    if (step_ + 1 >= steps()) return;
    ++step_;
    render();
}

void RoomScreen::previous() {
    if (step_ == 0) return;
    --step_;
    render();
}

QString RoomScreen::announced() const {
    // Returns the last text passed to announce, read back from the latest label's accessible name.
    return latest_->accessibleName();
}

void RoomScreen::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Right:
        case Qt::Key_PageDown:
            next();
            return;
        case Qt::Key_Left:
        case Qt::Key_PageUp:
            previous();
            return;
        case Qt::Key_Escape:
            close();
            return;
        case Qt::Key_F:
            if (isFullScreen())
                showNormal();
            else
                showFullScreen();
            return;
        default:
            // Any other key goes to QWidget's default handling.
            QWidget::keyPressEvent(event);
    }
}

void RoomScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scaleType();
}

void RoomScreen::render() {
    // The label is cleared each time, so the latest winner line shows only on the step that
    // reveals it.
    latest_->clear();
    if (!draw_ || step_ == 0) {
        renderOpening();
    } else if (step_ == steps() - 1) {
        renderAll();
    } else {
        // Which prize, and how many of its winners are out.
        int left = step_ - 1;
        for (std::size_t p = 0; p < draw_->list.prizes.size(); ++p) {
            const int span = 1 + static_cast<int>(draw_->list.prizes[p].winners);
            if (left < span) {
                renderPrize(p, static_cast<std::size_t>(left));
                break;
            }
            left -= span;
        }
    }
    scaleType();
}

void RoomScreen::renderOpening() {
    // The fingerprints in large type, for the room to photograph before the
    // draw: what comes after them cannot have been known then.
    QStringList lines;
    if (!sealFingerprint_.isEmpty())
        lines << QStringLiteral("Fingerprint of its seal: %1").arg(sealFingerprint_);
    if (!logFingerprint_.isEmpty()) lines << logFingerprint_;
    heading_->setText(draw_ ? QStringLiteral("The draw is made.")
                            : QStringLiteral("The draw is about to begin."));
    QStringList html;
    for (const QString& line : lines) {
        // "What: 1a2b 3c4d 5e6f 7a8b": the digits whole on a line of their own.
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        if (colon < 0) {
            html << line.toHtmlEscaped();
            continue;
        }
        html << QStringLiteral("%1:<br><b>%2</b>")
                    .arg(line.left(colon).toHtmlEscaped(),
                         line.mid(colon + 2).toHtmlEscaped().replace(QLatin1Char(' '),
                                                                     QStringLiteral("&nbsp;")));
    }
    body_->setText(html.join(QStringLiteral("<br>")));
    // The opening's type is sized for exactly what it shows.
    sizedFor_ = body_->text();
    footer_->clear();
    announce(heading_->text() + QLatin1Char(' ') + lines.join(QStringLiteral(". ")));
}

void RoomScreen::renderPrize(std::size_t prize, std::size_t revealed) {
    const std::vector<std::vector<PrizePlace>> places = prizePlaces(*draw_);
    const Prize& shown = draw_->list.prizes[prize];
    heading_->setText(prizeTitle(shown, prize));
    QStringList html;
    const std::vector<PrizePlace>& placesOf = places[prize];
    for (const PrizePlace& place : placesOf) html << placeHtml(place);
    // Sized for all its winners, the type keeps its size as they come.
    sizedFor_ = html.join(QStringLiteral("<br>"));
    // Shows the first `revealed` places; at 0, only the title and the draw number appear.
    body_->setText(html.mid(0, static_cast<qsizetype>(revealed)).join(QStringLiteral("<br>")));
    footer_->setText(QStringLiteral("Draw %1").arg(draw_->draw));
    // At the prize's first step, or past the places it has, the room hears the prize title instead
    // of a winner.
    if (revealed == 0 || revealed > placesOf.size()) {
        announce(QStringLiteral("Now drawn: %1").arg(prizeTitle(shown, prize)));
        return;
    }
    const PrizePlace& place = placesOf[revealed - 1];
    QString text = QStringLiteral("%1: %2").arg(toQString(shown.name), roomName(place.drawn));
    // Each absence in the place adds its reason and the person who replaced them, in the order
    // they were called.
    for (const PrizeAbsence& absence : place.absences)
        text += QStringLiteral(", absent (%1), replaced by %2")
                    .arg(toQString(absence.reason), roomName(absence.replacement));
    latest_->setText(text);
    announce(text);
}

void RoomScreen::renderAll() {
    heading_->setText(QStringLiteral("The winners"));
    const std::vector<std::vector<PrizePlace>> places = prizePlaces(*draw_);
    QStringList html;
    QStringList spoken;
    for (std::size_t p = 0; p < draw_->list.prizes.size(); ++p) {
        QStringList names;
        QStringList holders;
        for (const PrizePlace& place : places[p]) {
            names << placeHtml(place);
            holders << roomName(place.holder());
        }
        const QString prize = prizeTitle(draw_->list.prizes[p], p);
        html << QStringLiteral("<tr><td align=\"right\">%1&nbsp;&nbsp;</td><td>%2</td></tr>")
                    .arg(prize.toHtmlEscaped(), names.join(QStringLiteral("<br>")));
        spoken << QStringLiteral("%1: %2").arg(prize, holders.join(QStringLiteral(", ")));
    }
    if (!draw_->reserves.empty()) {
        QStringList names;
        for (std::size_t r = 0; r < draw_->reserves.size(); ++r) {
            const DrawnPerson& reserve = draw_->reserves[r];
            // A reserve counts as called when an absence that did not fail was filled by that same
            // record.
            const bool called = std::any_of(
                draw_->absences.begin(), draw_->absences.end(), [&](const PrizeAbsence& a) {
                    return !a.failed && a.replacement.record == reserve.record;
                });
            names << QStringLiteral("%1. %2%3")
                         .arg(r + 1)
                         .arg(roomName(reserve).toHtmlEscaped(),
                              called ? QStringLiteral(" (called)") : QString());
        }
        html << QStringLiteral("<tr><td align=\"right\">Reserves&nbsp;&nbsp;</td><td>%1</td></tr>")
                    .arg(names.join(QStringLiteral("<br>")));
    }
    // A table: the prizes in a column, their winners beside them.
    body_->setText(QStringLiteral("<table cellspacing=\"0\" cellpadding=\"4\" align=\"center\">%1</table>")
                       .arg(html.join(QString())));
    sizedFor_ = body_->text();
    footer_->setText(QStringLiteral("Fingerprint of the draw log after draw %1: %2")
                         .arg(draw_->draw)
                         .arg(QString::fromStdString(draw_->fingerprint)));
    announce(QStringLiteral("The winners. ") + spoken.join(QStringLiteral(". ")));
}

void RoomScreen::scaleType() {
    // The type follows the screen's height; the winners take the largest
    // type whose lines all fit in the room the rest leaves them.
    const int unit = std::max(12, height() / 16);
    const auto sized = [](QLabel* label, int pixels, bool bold) {
        QFont font = label->font();
        font.setPixelSize(std::max(10, pixels));
        font.setBold(bold);
        label->setFont(font);
    };
    sized(title_, unit, true);
    sized(heading_, unit * 3 / 2, true);
    sized(latest_, unit * 2 / 3, false);
    sized(footer_, unit * 2 / 3, false);
    const QMargins margins = layout()->contentsMargins();
    const int width = std::max(1, this->width() - margins.left() - margins.right());
    // Four gaps separate the five labels, and each non-empty label other than the winners then
    // takes its wrapped height.
    int room = height() - margins.top() - margins.bottom() - 4 * layout()->spacing();
    for (const QLabel* label : {title_, heading_, latest_, footer_})
        if (!label->text().isEmpty()) room -= label->heightForWidth(width);
    QTextDocument lines;
    lines.setDocumentMargin(0);
    lines.setHtml(sizedFor_);
    lines.setTextWidth(width);
    int fits = 10;
    // A binary search from 10 to twice the unit finds the largest pixel size whose laid-out text
    // fits the room; if none fits, 10 is kept.
    for (int low = 10, high = unit * 2; low <= high;) {
        const int pixels = (low + high) / 2;
        QFont font = body_->font();
        font.setPixelSize(pixels);
        lines.setDefaultFont(font);
        if (lines.size().height() <= room) {
            fits = pixels;
            low = pixels + 1;
        } else {
            high = pixels - 1;
        }
    }
    sized(body_, fits, false);
}

void RoomScreen::announce(const QString& text) {
    latest_->setAccessibleName(text);
    // Focus moves only on a visible window, and the NameChanged event lets a screen reader read
    // the new name.
    if (isVisible()) latest_->setFocus(Qt::OtherFocusReason);
    QAccessibleEvent changed(latest_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

}  // namespace raffolo
