#include "ui/twipslayout.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace raffolo {

namespace {
constexpr double kTwipsPerPixel = 15.0;

int pixels(int twips, double scale) {
    return static_cast<int>(std::lround(twips / kTwipsPerPixel * scale));
}

// The caption a control shows, without its access-key marker.
QString captionOf(const QWidget* control) {
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) text = button->text();
    text.remove(QLatin1Char('&'));
    return text;
}
}  // namespace

void TwipsLayout::place(QWidget* control, int left, int top, int width, int height) {
    placements_.push_back({control, QRect(left, top, width, height)});
}

void TwipsLayout::placeLabel(QWidget* label, int left, int top) {
    placements_.push_back({label, QRect(left, top, 0, 0)});
}

double TwipsLayout::requiredScale() const {
    double needed = 1.0;
    for (const Placement& p : placements_) {
        if (p.twips.width() == 0) continue;
        const QString caption = captionOf(p.control);
        if (caption.isEmpty()) continue;
        const QFontMetrics metrics(p.control->font());
        const int wanted = metrics.horizontalAdvance(caption) + 12;  // room for the frame
        const int wantedHeight = metrics.height() + 4;
        needed = std::max(needed, wanted / (p.twips.width() / kTwipsPerPixel));
        needed = std::max(needed, wantedHeight / (p.twips.height() / kTwipsPerPixel));
    }
    return std::min(needed, 3.0);
}

void TwipsLayout::finish(int width, int height) {
    scale_ = requiredScale();
    for (const Placement& p : placements_) {
        if (p.twips.width() == 0) {
            p.control->adjustSize();
            p.control->move(pixels(p.twips.left(), scale_), pixels(p.twips.top(), scale_));
        } else {
            p.control->setGeometry(pixels(p.twips.left(), scale_), pixels(p.twips.top(), scale_),
                                   pixels(p.twips.width(), scale_),
                                   pixels(p.twips.height(), scale_));
        }
    }
    window_->setFixedSize(pixels(width, scale_), pixels(height, scale_));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window_->move(area.center() - window_->rect().center());
    }
}

}  // namespace raffolo
