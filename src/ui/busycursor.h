#pragma once
// Shows the busy cursor over the program's windows for as long as it lives:
// for commands that can take a noticeable time and have no count to show.
// End it before the command's closing message, so the box has the usual one.

namespace raffolo {

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace raffolo
