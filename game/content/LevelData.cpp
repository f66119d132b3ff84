/*
 * Turns one drink's JSON object into a LevelData, with two strengths of refusal: a non-object, a
 * bad ID or a failed type check rejects the whole level, while a bad colour or topping entry costs
 * only itself. FromJson finds the ID first, checks the field types next and copies values last, so
 * a rejected level never yields a half-filled record. Refuse only logs; its caller decides what to
 * return.
 */
#include "game/content/LevelData.h"

#include "engine/core/JsonInput.h"
#include "engine/math/Color.h"
#include "framework/core/Debug.h"
#include "game/content/ContentMembers.h"

#include <nlohmann/json.hpp>


namespace game {

namespace {

void Refuse(const std::string& source, const std::string& what) {
    ZOLT::Debug::LogError("level " + source + ": " + what);
}

} // namespace

std::optional<glm::vec4> LevelData::ReadColor(const nlohmann::json& c) {
    if (c.is_string()) {
        const std::string s = c.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return std::nullopt;   // "#rrggbb" or "#rrggbbaa"
        return engine::ColorFromHtmlHex(s);
    }
    if (!c.is_array() || c.size() < 3 || c.size() > 4) return std::nullopt;
    // Alpha starts at 1, so a three-number colour stays opaque: [0.2, 0.4, 0.6] gives (0.2, 0.4,
    // 0.6, 1).
    glm::vec4 out{0, 0, 0, 1};
    for (size_t i = 0; i < c.size(); ++i) {
        if (!c[i].is_number()) return std::nullopt;
        double v = c[i].get<double>();
        // The negated range test also refuses NaN, for which both comparisons are false.
        if (!(v >= 0.0 && v <= 1.0)) return std::nullopt;
        out[static_cast<int>(i)] = static_cast<float>(v);
    }
    return out;
}

std::string LevelData::PreviewName() const {
    // "Sprites/Drinks/drink_00" has its last slash at 14, so the name is the text from 15,
    // "drink_00".
    auto slash = previewPath.find_last_of('/');
    return slash == std::string::npos ? previewPath : previewPath.substr(slash + 1);
}

std::optional<LevelData> LevelData::FromJson(const nlohmann::json& j, const std::string& source) {
    if (!j.is_object()) {
        Refuse(source, "not a JSON object, level skipped");
        return std::nullopt;
    }
    auto id = j.find("ID");
    const auto wholeId = id == j.end() ? std::nullopt : ContentMembers::WholeNumber(*id);
    if (!wholeId) {
        Refuse(source, "\"ID\" missing or not a whole number, level skipped");
        return std::nullopt;
    }
    using Kind = ContentMembers::Kind;
    if (!ContentMembers::Typed(j, "level " + source, "drink " + std::to_string(*wholeId),
                               {{"name", Kind::Text}, {"PreviewImage", Kind::Text}, {"Cup", Kind::Text},
                                {"autoChangeWater", Kind::Flag}, {"IDTopings", Kind::List}, {"Colors", Kind::List}}))
        return std::nullopt;
    LevelData d;
    d.ID = *wholeId;
    if (auto n = j.find("name"); n != j.end() && n->is_string()) d.name = n->get<std::string>();
    if (auto p = j.find("PreviewImage"); p != j.end() && p->is_string()) d.previewPath = p->get<std::string>();
    else Refuse(source, "\"PreviewImage\" missing, the drink has no picture");
    if (auto c = j.find("Cup"); c != j.end() && c->is_string()) d.cupPath = c->get<std::string>();
    else Refuse(source, "\"Cup\" missing, the level places no cup");
    // get<bool> throws on a value that is not a boolean, so this read must stay behind the type
    // check above.
    if (auto a = j.find("autoChangeWater"); a != j.end()) d.autoChangeWater = a->get<bool>();
    if (auto t = j.find("IDTopings"); t != j.end())
        for (const auto& e : *t) {
            if (auto topping = ContentMembers::WholeNumber(e)) d.IDTopings.push_back(*topping);
            else Refuse(source, "topping ID " + engine::JsonText(e) + " is not a whole number, dropped");
        }
    if (auto cs = j.find("Colors"); cs != j.end())
        for (const auto& e : *cs) {
            // A dropped colour closes the gap: if the second of three is bad, the third lands at
            // index 1 and so moves up one valve.
            if (auto c = ReadColor(e)) d.Colors.push_back(*c);
            else Refuse(source, "colour " + engine::JsonText(e) + " is not r,g,b[,a] from 0 to 1, dropped");
        }
    return d;
}

} // namespace game
