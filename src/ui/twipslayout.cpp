#include "ui/twipslayout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace raffolo {

namespace {
constexpr double kTwipsPerPixel = 15.0;
constexpr double kLargestScale = 3.0;
constexpr double kScaleStep = 0.02;
constexpr int kSlack = 2;     // pixels lost to rounding each position
constexpr int kLabelGap = 6;  // pixels between a label and the control after it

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

bool overlaps(int first, int firstLength, int second, int secondLength) {
    return first < second + secondLength && second < first + firstLength;
}

// The smallest scale at which `fits` holds, stepping up from `from`.
template <typename Fits>
double smallestScale(double from, Fits fits) {
    double scale = from;
    while (scale < kLargestScale && !fits(scale)) scale += kScaleStep;
    return std::min(scale, kLargestScale);
}
}  // namespace

void TwipsLayout::place(QWidget* control, int left, int top, int width, int height) {
    placements_.push_back({control, QRect(left, top, width, height)});
}

void TwipsLayout::placeLabel(QWidget* label, int left, int top) {
    placements_.push_back({label, QRect(left, top, 0, 0)});
}

// A button's or check box's caption on one line within the control.
double TwipsLayout::scaleForCaption(const Placement& p) const {
    const QString caption = captionOf(p.control);
    if (caption.isEmpty()) return 1.0;
    const QFontMetrics metrics(p.control->font());
    int wanted = metrics.horizontalAdvance(caption) + 12;  // room for the frame
    int wantedHeight = metrics.height() + 4;
    if (qobject_cast<const QCheckBox*>(p.control)) {
        // The box before the caption.
        wanted = std::max(wanted, p.control->sizeHint().width() + kSlack);
        wantedHeight = std::max(wantedHeight, p.control->sizeHint().height());
    }
    return std::max(wanted / (p.twips.width() / kTwipsPerPixel),
                    wantedHeight / (p.twips.height() / kTwipsPerPixel));
}

// A label of a fixed size shows its whole text: wrapped within its width
// when it wraps, on one line otherwise.
double TwipsLayout::scaleForSizedLabel(const Placement& p) const {
    const auto* label = static_cast<const QLabel*>(p.control);
    if (label->text().isEmpty()) return 1.0;
    return smallestScale(1.0, [&](double scale) {
        const int width = pixels(p.twips.width(), scale);
        const int height = pixels(p.twips.height(), scale);
        if (label->wordWrap()) return label->heightForWidth(width) <= height;
        const QSize wanted = label->sizeHint();
        return wanted.width() <= width && wanted.height() <= height;
    });
}

// A label sized to its caption keeps clear of the controls to its right and
// below it, and of the window's edges.
double TwipsLayout::scaleForFreeLabel(const Placement& p, int windowWidth, int windowHeight) const {
    const QSize wanted = p.control->sizeHint() + QSize(kLabelGap, 0);
    // The label's extent in twips at the scale of 1, the largest it can be.
    const int widthTwips = static_cast<int>(wanted.width() * kTwipsPerPixel);
    const int heightTwips = static_cast<int>(wanted.height() * kTwipsPerPixel);
    int roomRight = windowWidth - p.twips.left();
    int roomBelow = windowHeight - p.twips.top();
    for (const Placement& other : placements_) {
        if (other.control == p.control || isBackground(other)) continue;
        const QRect& o = other.twips;
        const int otherWidth =
            o.width() ? o.width()
                      : static_cast<int>(other.control->sizeHint().width() * kTwipsPerPixel);
        const int otherHeight =
            o.height() ? o.height()
                       : static_cast<int>(other.control->sizeHint().height() * kTwipsPerPixel);
        if (o.left() > p.twips.left() && overlaps(p.twips.top(), heightTwips, o.top(), otherHeight))
            roomRight = std::min(roomRight, o.left() - p.twips.left());
        if (o.top() > p.twips.top() && overlaps(p.twips.left(), widthTwips, o.left(), otherWidth))
            roomBelow = std::min(roomBelow, o.top() - p.twips.top());
    }
    return std::max(wanted.width() / (roomRight / kTwipsPerPixel),
                    wanted.height() / (roomBelow / kTwipsPerPixel));
}

bool TwipsLayout::isBackground(const Placement& p) {
    // Frames and rules lie beneath the controls they surround.
    return p.control->metaObject()->className() == QByteArrayLiteral("QFrame");
}

double TwipsLayout::requiredScale(int windowWidth, int windowHeight) const {
    double needed = 1.0;
    for (const Placement& p : placements_) {
        if (p.twips.width() == 0) {
            needed = std::max(needed, scaleForFreeLabel(p, windowWidth, windowHeight));
        } else if (qobject_cast<const QLabel*>(p.control)) {
            needed = std::max(needed, scaleForSizedLabel(p));
        } else {
            needed = std::max(needed, scaleForCaption(p));
        }
    }
    needed = std::min(needed, kLargestScale);
    // No window outgrows the screen it opens on.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize area = screen->availableSize();
        needed = std::min({needed, area.width() / (windowWidth / kTwipsPerPixel),
                           area.height() / (windowHeight / kTwipsPerPixel)});
    }
    return std::max(needed, 1.0);
}

void TwipsLayout::finish(int width, int height) {
    const double scale = requiredScale(width, height);
    for (const Placement& p : placements_) {
        if (p.twips.width() == 0) {
            p.control->adjustSize();
            p.control->move(pixels(p.twips.left(), scale), pixels(p.twips.top(), scale));
        } else {
            p.control->setGeometry(pixels(p.twips.left(), scale), pixels(p.twips.top(), scale),
                                   pixels(p.twips.width(), scale), pixels(p.twips.height(), scale));
        }
    }
    window_->setFixedSize(pixels(width, scale), pixels(height, scale));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window_->move(area.center() - window_->rect().center());
    }
}

}  // namespace raffolo
