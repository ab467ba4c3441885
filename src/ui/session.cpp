#include "ui/session.h"

namespace raffolo {

AppState& appState() {
    static AppState state;
    return state;
}

}  // namespace raffolo
