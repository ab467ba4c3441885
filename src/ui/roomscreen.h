#pragma once
// The room's screen of a prize draw, for a projector: the event's title, the
// fingerprints before the draw, then each prize with its winners revealed one
// at a time by the keys a presentation clicker sends (Space, Right, Page Down;
// Left and Page Up go back), and at the end every prize with its winners and
// the reserves. An absent winner stays on it, struck through with the reason,
// the replacement beside. Escape closes it, F toggles full screen. It shows
// no message of any kind: the operator's window says what goes wrong.

#include <QString>
#include <QWidget>
#include <optional>

#include "pick/prizedraw.h"

class QLabel;
class QScreen;

namespace raffolo {

class RoomScreen : public QWidget {
    Q_OBJECT

public:
    explicit RoomScreen(QWidget* parent = nullptr);

    void setEvent(const QString& title);
    // Before the draw: the draw log's fingerprint and, for a draw sealed in
    // advance, its seal's.
    void setFingerprints(const QString& log, const QString& seal);
    // The draw as its log has it now. The same draw again (after an
    // absence) keeps the place the screen has reached; another starts at
    // its first prize.
    void setDraw(const PrizeDraw& draw);
    // Full screen on `screen`.
    void showOn(QScreen* screen);

    // Where the reveal stands: 0 before the first prize, then a step per
    // prize shown and per winner revealed, and last the list of all.
    int step() const { return step_; }
    int steps() const;
    void next();
    void previous();
    // What a screen reader was last given to announce.
    QString announced() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void renderOpening();
    void renderPrize(std::size_t prize, std::size_t revealed);
    void renderAll();
    void scaleType();
    void announce(const QString& text);

    QLabel* title_;
    QLabel* heading_;  // the prize being drawn
    QLabel* body_;     // its winners revealed so far, or the whole list
    QLabel* latest_;   // the winner revealed last, for a screen reader
    QLabel* footer_;   // the fingerprints
    QString logFingerprint_;
    QString sealFingerprint_;
    std::optional<PrizeDraw> draw_;
    int step_ = 0;
    QString sizedFor_;  // the body's whole text, which its type is sized to hold
};

}  // namespace raffolo
