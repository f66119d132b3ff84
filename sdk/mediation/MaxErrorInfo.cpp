/*
 * Maps error codes to names and back through one table, so both directions agree.
 */
#include "sdk/mediation/MaxErrorInfo.h"

#include <array>
#include <utility>

namespace sdk {

namespace {
// The size is fixed at 10; a new code needs an entry here and a larger count.
constexpr std::array<std::pair<MaxErrorCode, const char*>, 10> kNames{{
    {MaxErrorCode::Unspecified, "Unspecified"},
    {MaxErrorCode::NoFill, "NoFill"},
    {MaxErrorCode::AdLoadFailed, "AdLoadFailed"},
    {MaxErrorCode::AdDisplayFailed, "AdDisplayFailed"},
    {MaxErrorCode::NetworkError, "NetworkError"},
    {MaxErrorCode::NetworkTimeout, "NetworkTimeout"},
    {MaxErrorCode::NoNetwork, "NoNetwork"},
    {MaxErrorCode::FullscreenAdAlreadyShowing, "FullscreenAdAlreadyShowing"},
    {MaxErrorCode::FullscreenAdNotReady, "FullscreenAdNotReady"},
    {MaxErrorCode::InvalidAdUnitId, "InvalidAdUnitId"},
}};
} // namespace

const char* MaxErrorCodeName(MaxErrorCode code) {
    for (auto& [c, n] : kNames)
        if (c == code) return n;
    // A code outside the table reads the same as Unspecified.
    return "Unspecified";
}

// The match is exact and case-sensitive; out is untouched on failure, so a caller can preset a
// fallback.
bool MaxErrorCodeFromName(const std::string& name, MaxErrorCode& out) {
    for (auto& [c, n] : kNames)
        if (name == n) {
            out = c;
            return true;
        }
    return false;
}

} // namespace sdk
