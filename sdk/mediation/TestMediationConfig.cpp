#include "sdk/mediation/TestMediationConfig.h"

#include "engine/core/Log.h"
#include "sdk/mediation/MaxErrorInfo.h"
#include "sdk/mediation/MaxFormat.h"
#include "sdk/common/ServicesConfig.h"

#include <fmt/format.h>

namespace sdk {

namespace {

void Warn(const std::string& where, const char* key, const char* expected) {
    engine::Log::Warning(fmt::format("[mediation] services file: \"{}.{}\" must be {}; default kept", where, key, expected));
}

template <class T>
void Number(const nlohmann::json& j, const std::string& where, const char* key, T& out, double min, double max) {
    if (!j.contains(key)) return;
    const auto& v = j[key];
    if (!v.is_number() || v.get<double>() < min || v.get<double>() > max) {
        Warn(where, key, fmt::format("a number from {} to {}", min, max).c_str());
        return;
    }
    out = static_cast<T>(v.get<double>());
}

void Text(const nlohmann::json& j, const std::string& where, const char* key, std::string& out) {
    if (!j.contains(key)) return;
    if (!j[key].is_string()) return Warn(where, key, "a string");
    out = j[key].get<std::string>();
}

} // namespace

TestMediationConfig TestMediationConfig::FromJson(const nlohmann::json& section) {
    TestMediationConfig c;
    if (!section.is_object()) return c;
    Number(section, "mediation", "seed", c.seed, 0, 4294967295.0);
    Number(section, "mediation", "initLatencyMs", c.initLatencyMs, 0, 1e9);
    Number(section, "mediation", "clickAwayMs", c.clickAwayMs, 0, 1e9);
    c.rewardedEarlyCloseMs =
        static_cast<long long>(ReadNumber(section, "mediation", "rewarded_early_close_ms", -1, -1, 1e9));
    if (section.contains("deliverOnWorker")) {
        if (section["deliverOnWorker"].is_boolean()) c.deliverOnWorker = section["deliverOnWorker"].get<bool>();
        else Warn("mediation", "deliverOnWorker", "true or false");
    }
    for (int i = 0; i < 5; ++i) {
        const char* name = MaxFormatName(static_cast<MaxFormat>(i));
        if (!section.contains(name)) continue;
        const auto& f = section[name];
        const std::string where = std::string("mediation.") + name;
        if (!f.is_object()) {
            Warn("mediation", name, "an object");
            continue;
        }
        auto& out = c.formats[i];
        Number(f, where, "latencyMs", out.latencyMs, 0, 1e9);
        Number(f, where, "fillRate", out.fillRate, 0, 1);
        Number(f, where, "displayFailRate", out.displayFailRate, 0, 1);
        Number(f, where, "revenue", out.revenue, 0, 1e6);
        Number(f, where, "watchSeconds", out.watchSeconds, 0, 3600);
        Number(f, where, "autoCloseMs", out.autoCloseMs, -1, 1e9);
        Number(f, where, "refreshSeconds", out.refreshSeconds, 1, 3600);
        Text(f, where, "network", out.network);
        if (f.contains("errorCodes")) {
            std::vector<std::string> codes;
            bool ok = f["errorCodes"].is_array();
            if (ok)
                for (auto& e : f["errorCodes"]) {
                    MaxErrorCode code;
                    if (!e.is_string() || !MaxErrorCodeFromName(e.get<std::string>(), code)) {
                        ok = false;
                        break;
                    }
                    codes.push_back(e.get<std::string>());
                }
            if (ok && !codes.empty()) out.errorCodes = codes;
            else Warn(where, "errorCodes", "a non-empty list of error code names");
        }
    }
    return c;
}

} // namespace sdk
