#pragma once
#include <string>

namespace sdk {

/// Why a mobile-ads load failed. Codes follow the SDK: 0 internal error, 1 invalid request,
/// 2 network error, 3 no fill.
struct LoadAdError {
    int code = 0;
    std::string message;
    std::string domain = "com.google.android.gms.ads";
};

} // namespace sdk
