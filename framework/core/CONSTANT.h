#pragma once
// Key strings of the framework: log prefix, observer key, remote and preference-store keys.

namespace ZOLT {

struct CONSTANT {
    /// Prefix of the framework's log lines.
    static constexpr const char* Prefix = "[Kestan3rdLib]";
    /// Observer key of the first language notification.
    static constexpr const char* LAN_1ST = "LAN_1ST";
    /// Remote-configuration key of the force-update rule.
    static constexpr const char* FORCE_UPDATE = "FORCE_UPDATE";
    /// Preference-store key of the chosen language.
    static constexpr const char* LANGUAGE_ID = "LAN";
    /// Preference-store key that exists once the user rated.
    static constexpr const char* RATE_CHECK = "RATE";
    /// Preference-store key of the app-open counter.
    static constexpr const char* COUNT_OPEN_APP = "COUNT_OPEN_APP";
};

} // namespace ZOLT
