#pragma once
// Controls the import and export windows build alike: caption labels in the
// program's look, buttons with spoken names, the progress bar between its
// "0%" and "100%" labels, and the keyboard order.

#include <initializer_list>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace raffolo {

class ExchangeChecks;
class TwipsLayout;

struct LabelSpot {
    const char* name;
    int left;
    int top;
};

struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

// A dark blue caption label sized to its text.
QLabel* addCaption(QWidget* window, TwipsLayout& layout, const char* name, const char* caption,
                   int left, int top);

// A progress bar without text of its own, with "0%" and "100%" labels.
QProgressBar* addProgressBar(QWidget* window, TwipsLayout& layout, const char* name,
                             const char* spokenName, LabelSpot zero, TwipsRect bar,
                             LabelSpot hundred);

// Tab order: the check boxes in field order, then `others` in order.
void setKeyboardOrder(const ExchangeChecks& checks, std::initializer_list<QWidget*> others);

}  // namespace raffolo
