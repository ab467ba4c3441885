/*
 * The program's shared styling: caption labels get a blue chosen for readable contrast on their
 * own background. Headings get a bold, scaled font, and buttons get a spoken name without the
 * access-key marker and are not pressed by Enter. Boxes get a plain frame under fractional
 * scaling. One shared event filter chooses the caption colour again whenever a styled label's
 * palette changes.
 */
#include "ui/uistyle.h"

#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace raffolo {

namespace {
// The minimum contrast ratio a caption must reach against its background.
constexpr double kReadableContrast = 4.5;

double relativeLuminance(const QColor& colour) {
    auto linear = [](double channel) {
        // Each channel is linearised from its gamma-encoded value, with a straight segment below
        // 0.04045, before the weighted sum.
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}
}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Lighter over darker, each offset by 0.05: black on white gives 1.05 / 0.05 = 21, and equal
    // colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor captionColour(const QColor& background) {
    const QColor darkBlue(0x00, 0x00, 0x80);
    if (contrastRatio(darkBlue, background) >= kReadableContrast) return darkBlue;
    // The same hue, as near to dark blue as reads well: lighter on a dark
    // background, darker on a middling one.
    const int base = darkBlue.lightness();
    QColor best = darkBlue;
    for (int step = 1; step <= 255; ++step) {
        // Lighter before darker at each distance, so the readable blue nearest dark blue wins and
        // a tie goes to the lighter one.
        for (const int lightness : {base + step, base - step}) {
            // Lightnesses past either end are skipped; 255 steps cover the whole range from a base
            // of 64.
            if (lightness < 0 || lightness > 255) continue;
            const QColor blue = QColor::fromHsl(240, 255, lightness);
            if (contrastRatio(blue, background) >= kReadableContrast) return blue;
            if (contrastRatio(blue, background) > contrastRatio(best, background)) best = blue;
        }
    }
    // No blue reached the contrast: the one with the highest contrast found is used.
    return best;
}

namespace {
void applyCaptionColour(QLabel* label) {
    QPalette palette = label->palette();
    const QColor wanted = captionColour(palette.color(QPalette::Window));
    // Leaving the palette alone when it already holds the colour is what ends the loop: setPalette
    // sends another PaletteChange, and the filter then finds nothing to do.
    if (palette.color(QPalette::WindowText) == wanted) return;
    palette.setColor(QPalette::WindowText, wanted);
    label->setPalette(palette);
}

// Chooses the caption colour again when the desktop's palette changes (a
// switch between a light and a dark theme while the program runs).
class CaptionColourKeeper : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange)
            applyCaptionColour(static_cast<QLabel*>(watched));
        return QObject::eventFilter(watched, event);
    }
};
}  // namespace

void styleCaptionLabel(QLabel* label) {
    // One filter for every caption label, made on the first call and never deleted.
    static CaptionColourKeeper* keeper = new CaptionColourKeeper;
    applyCaptionColour(label);
    label->installEventFilter(keeper);
}

void styleHeading(QLabel* label, double scale) {
    QFont font = label->font();
    font.setBold(true);
    if (scale != 1.0) font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
}

QPushButton* makeButton(QWidget* window, const char* name, const char* caption,
                        const char* tooltip) {
    auto* button = new QPushButton(QString::fromLatin1(caption), window);
    button->setObjectName(QString::fromLatin1(name));
    QString spoken = button->text();
    // "&Database" is spoken as "Database".
    spoken.remove(QLatin1Char('&'));
    button->setAccessibleName(spoken);
    if (tooltip) button->setToolTip(QString::fromLatin1(tooltip));
    // Not an automatic default, so Enter in the window does not press it.
    button->setAutoDefault(false);
    return button;
}

void keepFrameWhole(QFrame* box) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    // Whole ratios such as 1 or 2 keep the native frame; only a ratio like 1.5 gets the plain
    // border.
    if (ratio == std::floor(ratio)) return;
    // The selector is the box's own class, so the border rule is aimed at the box and not at the
    // widgets inside it.
    box->setStyleSheet(QStringLiteral("%1 { border: 1px solid palette(mid); }")
                           .arg(QString::fromLatin1(box->metaObject()->className())));
}

}  // namespace raffolo
