/*
 * Any state other than Foreground gets the text "Background".
 */
#include "sdk/common/AppState.h"

namespace sdk {

const char* AppStateName(AppState s) { return s == AppState::Foreground ? "Foreground" : "Background"; }

} // namespace sdk
