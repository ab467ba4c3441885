#pragma once
// The program's common look.

class QLabel;

namespace raffolo {

// A caption label: dark blue text.
void styleCaptionLabel(QLabel* label);

}  // namespace raffolo
