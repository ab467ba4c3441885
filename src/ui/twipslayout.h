#pragma once
// Places a window's controls at positions given in twips (1/1440 inch, 15 to
// a pixel at 96 dpi), scaling the whole layout uniformly when the platform's
// font would clip a caption, cut an explanation short or push a label into
// its neighbour; never beyond what the screen holds.

#include <QRect>
#include <QWidget>
#include <vector>

namespace raffolo {

class TwipsLayout {
public:
    explicit TwipsLayout(QWidget* window) : window_(window) {}

    // A control with a size of its own.
    void place(QWidget* control, int left, int top, int width, int height);
    // A label sized to its caption.
    void placeLabel(QWidget* label, int left, int top);
    // Sizes the window (width × height twips), applies every position at one
    // common scale, and centres the window on the screen.
    void finish(int width, int height);

private:
    struct Placement {
        QWidget* control;
        QRect twips;  // empty size for labels
    };
    double requiredScale(int windowWidth, int windowHeight) const;
    double scaleForCaption(const Placement& p) const;
    double scaleForSizedLabel(const Placement& p) const;
    double scaleForFreeLabel(const Placement& p, int windowWidth, int windowHeight) const;
    static bool isBackground(const Placement& p);

    QWidget* window_;
    std::vector<Placement> placements_;
};

}  // namespace raffolo
