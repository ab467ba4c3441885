#pragma once
// Windows that can be enlarged beyond the size they open at, which stays
// their smallest, with chosen controls following the new room; and lists
// whose lines too wide to show whole show whole in their tooltips.

#include <vector>

class QAbstractItemView;
class QWidget;

namespace raffolo {

// How a control follows the room a window gains beyond its smallest size.
enum Follow : unsigned {
    Stays = 0,
    MovesRight = 1,  // by the width gained
    MovesDown = 2,   // by the height gained
    GrowsWide = 4,
    GrowsTall = 8,
    Grows = GrowsWide | GrowsTall,
};

struct Following {
    QWidget* control;
    unsigned follow;  // Follow flags
};

// Makes `window`'s present size its smallest and lets it grow; the controls
// named follow the room it gains, the others keep their places.
void letGrow(QWidget* window, const std::vector<Following>& controls);

// A line of `view` cut short by its width shows whole in a tooltip.
void tipCutLines(QAbstractItemView* view);

}  // namespace raffolo
