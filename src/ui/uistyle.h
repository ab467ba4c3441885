#pragma once
// The program's common look.

class QLabel;
class QPushButton;
class QWidget;

namespace raffolo {

// A caption label: dark blue text.
void styleCaptionLabel(QLabel* label);

// A button named `name` showing `caption` ("&" marks its access key), spoken
// by its caption, with an optional tooltip; Enter does not press it.
QPushButton* makeButton(QWidget* window, const char* name, const char* caption,
                        const char* tooltip = nullptr);

}  // namespace raffolo
