#pragma once
#include <string>

namespace sdk {

/// Error codes of the mediation SDK; their names are what analytics receives.
enum class MaxErrorCode : int {
    Unspecified = -1,
    NoFill = 204,
    AdLoadFailed = -5001,
    AdDisplayFailed = -4205,
    NetworkError = -1000,
    NetworkTimeout = -1001,
    NoNetwork = -1009,
    FullscreenAdAlreadyShowing = -23,
    FullscreenAdNotReady = -24,
    InvalidAdUnitId = -5603,
};

/// "NoFill", "AdLoadFailed", ...
const char* MaxErrorCodeName(MaxErrorCode code);
/// Parses a name written by MaxErrorCodeName; false for an unknown name.
bool MaxErrorCodeFromName(const std::string& name, MaxErrorCode& out);

/// The error of a failed load or display.
struct MaxErrorInfo {
    MaxErrorCode Code = MaxErrorCode::Unspecified;
    std::string Message;
};

} // namespace sdk
