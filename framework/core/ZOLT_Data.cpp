/*
 * Turns the text of a packaged JSON resource into a filled settings structure. Load fetches the
 * text and hands it to FromJson, which reads the known members into a fresh structure and moves
 * that over the caller's once the walk is done. A bad member costs one warning, while text that is
 * not an object ends the read before the caller's structure is touched.
 */
#include "framework/core/ZOLT_Data.h"

#include "framework/core/Debug.h"

#include "engine/resources/Resources.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ZOLT {
namespace {

// Receives the member's name and the expected form but not the value found, so a misplaced token
// or key is not written to the log from here.
void Warn(const char* member, const char* expected) {
    Debug::LogWarning(fmt::format("[Kestan3rdLib]==> ZOLT_Data member {} must be {}; keeping its default <==", member, expected));
}

// An absent member returns silently, while a JSON null counts as the wrong type and warns. An
// empty string is valid text and replaces a non-empty default.
void ReadText(const nlohmann::json& j, const char* name, std::string& field) {
    auto it = j.find(name);
    if (it == j.end()) return;
    if (it->is_string()) field = it->get<std::string>();
    else Warn(name, "text");
}

void ReadList(const nlohmann::json& j, const char* name, std::vector<std::string>& field) {
    auto it = j.find(name);
    if (it == j.end()) return;
    if (!it->is_array()) return Warn(name, "a list of texts");
    // Collected aside so the list is taken whole or not at all: ["a", 3] warns at the 3 and leaves
    // the field without the "a". An empty array is accepted and empties the field.
    std::vector<std::string> out;
    for (auto& e : *it) {
        if (!e.is_string()) return Warn(name, "a list of texts");
        out.push_back(e.get<std::string>());
    }
    field = std::move(out);
}

} // namespace

bool ZOLT_Data::FromJson(std::string_view text, ZOLT_Data& out) {
    // The false turns exceptions off, so malformed text comes back as a discarded value, tested
    // next.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Debug::LogError("[Kestan3rdLib]==> ZOLT_Data is not a JSON object; using the built-in defaults <==");
        return false;
    }
    // Starts from the member initialisers rather than from out, so members absent from the text
    // end up at their defaults whatever out held before.
    ZOLT_Data d;
    ReadText(j, "LinkGoogleSheet", d.LinkGoogleSheet);
    ReadText(j, "Adjust_token", d.Adjust_token);
    if (auto it = j.find("AdjustMode"); it != j.end()) {
        // Accepts the number or the exact name: 1 and "Production" give the same mode, while 2,
        // 1.0 or "production" warn and leave Sandbox.
        if (it->is_number_integer() && (it->get<int>() == 0 || it->get<int>() == 1)) d.AdjustMode = static_cast<ADJUST_MODE>(it->get<int>());
        else if (it->is_string() && (*it == "Sandbox" || *it == "Production"))
            d.AdjustMode = *it == "Sandbox" ? ADJUST_MODE::Sandbox : ADJUST_MODE::Production;
        else Warn("AdjustMode", "Sandbox (0) or Production (1)");
    }
    ReadText(j, "EventsToken_AdValue", d.EventsToken_AdValue);
    ReadText(j, "EventsToken_LevelAchives", d.EventsToken_LevelAchives);
    ReadText(j, "Google_Android_AppID", d.Google_Android_AppID);
    ReadText(j, "Google_Event_Paid_AD", d.Google_Event_Paid_AD);
    ReadText(j, "Facebook_AppID", d.Facebook_AppID);
    ReadText(j, "Facebook_ClientToken", d.Facebook_ClientToken);
    ReadText(j, "AppLovin_SDK_Key", d.AppLovin_SDK_Key);
    ReadText(j, "AppLovin_BannerID", d.AppLovin_BannerID);
    ReadText(j, "AppLovin_InterID", d.AppLovin_InterID);
    ReadText(j, "AppLovin_RewardID", d.AppLovin_RewardID);
    ReadList(j, "AppLovin_ADOpenIDs", d.AppLovin_ADOpenIDs);
    ReadList(j, "AppLovin_NativeAdIDs", d.AppLovin_NativeAdIDs);
    if (auto it = j.find("CHEAT_BUILD"); it != j.end()) {
        if (it->is_boolean()) d.CHEAT_BUILD = it->get<bool>();
        else Warn("CHEAT_BUILD", "true or false");
    }
    ReadText(j, "Report", d.Report);
    out = std::move(d);
    return true;
}

bool ZOLT_Data::Load(ZOLT_Data& out) {
    if (!engine::Resources::Exists("ZOLT_Data")) return false;
    auto text = engine::Resources::LoadText("ZOLT_Data");
    if (!text) return false;
    return FromJson(*text, out);
}

} // namespace ZOLT
