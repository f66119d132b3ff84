/*
 * Writes a listener's failure text to the log as one error line.
 */
#include "engine/ui/UIEvent.h"

#include "engine/core/Log.h"

#include <string>

namespace engine::detail {

void LogListenerFailure(const char* what) {
    Log::Error(std::string("UI event listener failed: ") + what);
}

} // namespace engine::detail
