/*
 * Turns the "mediation" section into a TestMediationConfig, starting from the defaults and
 * overwriting one member at a time. Each format has its own subsection, whose key is derived from
 * the format name, and the error code names are checked before they are stored.
 */
#include "sdk/mediation/TestMediationConfig.h"

#include "sdk/common/ServicesConfig.h"
#include "sdk/mediation/MaxErrorInfo.h"
#include "sdk/mediation/MaxFormat.h"

#include <cctype>

namespace sdk {

namespace {

// The services-file key of a format: its name in snake_case ("appOpen" -> "app_open").
std::string FormatKey(MaxFormat format) {
    // Each capital becomes an underscore and its small letter; other characters are copied.
    std::string key;
    for (const char* c = MaxFormatName(format); *c; ++c) {
        if (std::isupper(static_cast<unsigned char>(*c))) {
            key += '_';
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        } else {
            key += *c;
        }
    }
    return key;
}

// All or nothing: one unknown name or non-string entry rejects the whole list and keeps the
// previous one. An empty list is refused too, because StartLoad takes a remainder by the list's
// size.
void ReadErrorCodes(const nlohmann::json& f, const std::string& where, std::vector<std::string>& out) {
    const nlohmann::json* list = FindMember(f, where, "error_codes");
    if (!list) return;
    std::vector<std::string> codes;
    bool ok = list->is_array();
    if (ok)
        for (const auto& e : *list) {
            MaxErrorCode code;
            if (!e.is_string() || !MaxErrorCodeFromName(e.get<std::string>(), code)) {
                ok = false;
                break;
            }
            codes.push_back(e.get<std::string>());
        }
    if (ok && !codes.empty()) out = codes;
    else WarnMember(where, "error_codes", "a non-empty list of error code names");
}

} // namespace

TestMediationConfig TestMediationConfig::FromJson(const nlohmann::json& section) {
    TestMediationConfig c;
    // Anything but an object gives the plain defaults, without a warning from here.
    if (!section.is_object()) return c;
    const std::string n = "mediation";
    ReadInto(section, n, "seed", c.seed, 0, 4294967295.0);
    ReadInto(section, n, "init_latency_ms", c.initLatencyMs, 0, 1e9);
    ReadInto(section, n, "click_away_ms", c.clickAwayMs, 0, 1e9);
    // The lower bound is -1, not 0, because a negative value switches early closing off.
    ReadInto(section, n, "rewarded_early_close_ms", c.rewardedEarlyCloseMs, -1, 1e9);
    ReadInto(section, n, "deliver_on_worker", c.deliverOnWorker);
    // The index serves both as MaxFormat value and as array position, so the enumeration, this
    // count and the formats array must change together.
    for (int i = 0; i < 5; ++i) {
        const std::string key = FormatKey(static_cast<MaxFormat>(i));
        const nlohmann::json f = ReadObject(section, n, key.c_str());
        // Dotted path for warnings, such as "mediation.app_open".
        const std::string where = n + "." + key;
        auto& out = c.formats[i];
        ReadInto(f, where, "latency_ms", out.latencyMs, 0, 1e9);
        ReadInto(f, where, "fill_rate", out.fillRate, 0, 1);
        ReadInto(f, where, "display_fail_rate", out.displayFailRate, 0, 1);
        ReadInto(f, where, "revenue", out.revenue, 0, 1e6);
        ReadInto(f, where, "watch_seconds", out.watchSeconds, 0, 3600);
        // Here too -1 has to pass, as it means no automatic close.
        ReadInto(f, where, "auto_close_ms", out.autoCloseMs, -1, 1e9);
        ReadInto(f, where, "refresh_seconds", out.refreshSeconds, 1, 3600);
        ReadInto(f, where, "network", out.network);
        ReadErrorCodes(f, where, out.errorCodes);
    }
    return c;
}

} // namespace sdk
