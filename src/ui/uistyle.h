#pragma once
// The program's common look.

class QColor;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace raffolo {

// A caption label: dark blue text (a lighter blue on a dark palette).
void styleCaptionLabel(QLabel* label);

// A heading: the label's font in bold, `scale` times its size.
void styleHeading(QLabel* label, double scale = 1.0);
inline constexpr double kLargeHeading = 1.5;

// The captions' blue on `background`: dark blue wherever it reads well
// (contrast of at least 4.5:1), otherwise the darkest blue that does.
QColor captionColour(const QColor& background);
// The contrast ratio of two colours, 1 to 21, as accessibility guidelines
// (WCAG 2) define it.
double contrastRatio(const QColor& a, const QColor& b);

// Under a fractional scaling (1.5) the white inside of a box that scrolls
// covers the right and bottom lines of its frame: there the frame is drawn
// as a plain line that the inside keeps clear of.
void keepFrameWhole(QFrame* box);

// A button named `name` showing `caption` ("&" marks its access key), spoken
// by its caption, with an optional tooltip; Enter does not press it.
QPushButton* makeButton(QWidget* window, const char* name, const char* caption,
                        const char* tooltip = nullptr);

}  // namespace raffolo
