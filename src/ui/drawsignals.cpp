/*
 * Gives every window the same signal hub, built on first use.
 */
#include "ui/drawsignals.h"

namespace raffolo {

DrawSignals& DrawSignals::instance() {
    static DrawSignals hub;
    return hub;
}

}  // namespace raffolo
