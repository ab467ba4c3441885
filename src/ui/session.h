#pragma once
// The one AppState of the running program, shared by every window.

#include "store/appstate.h"

namespace raffolo {

AppState& appState();

}  // namespace raffolo
