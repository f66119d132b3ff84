/*
 * Checks JSON members before the readers take them. Typed stops at the first mismatch, and it
 * judges whole numbers by WholeNumber, so a reader may dereference that function's result for a
 * member Typed has accepted.
 */
#include "game/content/ContentMembers.h"

#include "framework/core/Debug.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace game {

const char* ContentMembers::KindName(Kind kind) {
    switch (kind) {
    case Kind::Text: return "a text";
    case Kind::Number: return "a number";
    case Kind::WholeNumber: return "a whole number";
    case Kind::Flag: return "true or false";
    case Kind::List: return "a list";
    case Kind::Object: return "an object";
    }
    return "a value";
}

std::optional<int> ContentMembers::WholeNumber(const nlohmann::json& value) {
    // Tested first because nlohmann counts unsigned values as integers too, and one beyond the
    // signed range would turn negative. Without the limit, 4294967297 would wrap to 1.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(INT32_MAX)) return std::nullopt;
        return static_cast<int>(v);
    }
    // A number written as 3.0 is stored as a floating-point value, so it is refused as well.
    if (!value.is_number_integer()) return std::nullopt;
    const auto v = value.get<std::int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int>(v);
}

bool ContentMembers::Typed(const nlohmann::json& entry, const std::string& file, const std::string& entryName,
                           std::initializer_list<Member> members) {
    // Gives false without an error line; a caller that wants one has to test for an object itself.
    if (!entry.is_object()) return false;
    for (const Member& m : members) {
        const auto it = entry.find(m.key);
        if (it == entry.end()) continue;
        bool ok = false;
        switch (m.kind) {
        case Kind::Text: ok = it->is_string(); break;
        case Kind::Number: ok = it->is_number(); break;
        case Kind::WholeNumber: ok = WholeNumber(*it).has_value(); break;
        case Kind::Flag: ok = it->is_boolean(); break;
        case Kind::List: ok = it->is_array(); break;
        case Kind::Object: ok = it->is_object(); break;
        }
        if (!ok) {
            ZOLT::Debug::LogError(file + ": " + entryName + ": \"" + m.key + "\" is not " + KindName(m.kind) +
                                  ", entry skipped");
            return false;
        }
    }
    return true;
}

} // namespace game
