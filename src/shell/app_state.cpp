// The application state's one instance.
#include "shell/app_state.h"

AppState& app() {
    static AppState state;
    return state;
}

void app_reset() { app() = AppState{}; }
