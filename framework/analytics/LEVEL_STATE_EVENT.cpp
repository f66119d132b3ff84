/*
 * Gives the text of a level state, which LogEventLevel uses as the event's name, so changing a
 * string here renames the event.
 */
#include "framework/analytics/LEVEL_STATE_EVENT.h"

namespace ZOLT {

const char* LEVEL_STATE_EVENTName(LEVEL_STATE_EVENT v) {
    switch (v) {
    case LEVEL_STATE_EVENT::start_level: return "start_level";
    case LEVEL_STATE_EVENT::fail_level: return "fail_level";
    case LEVEL_STATE_EVENT::win_level: return "win_level";
    }
    return "unknown";
}

} // namespace ZOLT
