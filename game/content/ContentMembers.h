#pragma once
// Type checks of the members the content readers take from the JSON files in assets/ (drinks,
// cups, toppings, straws, buffet steps). A member of the wrong type makes the reader skip its
// entry with one error line naming the file, the entry and the member; nlohmann's own accessors
// would throw instead, and a throw at scene build stops the game.
#include <nlohmann/json_fwd.hpp>

#include <initializer_list>
#include <optional>
#include <string>

namespace game {

class ContentMembers {
public:
    enum class Kind { Text, Number, WholeNumber, Flag, List, Object };
    struct Member {
        const char* key;
        Kind kind;
    };

    /// True when every listed member that `entry` (an object) holds has its kind; members that are
    /// absent pass. Otherwise writes "<file>: <entryName>: \"<key>\" is not <kind>, entry skipped"
    /// through Debug.LogError and gives false.
    static bool Typed(const nlohmann::json& entry, const std::string& file, const std::string& entryName,
                      std::initializer_list<Member> members);

    /// The value as an int when it is a whole number that fits one; nullopt otherwise (text,
    /// fractions, and whole numbers beyond the int range, which must not wrap into it).
    static std::optional<int> WholeNumber(const nlohmann::json& value);

    /// "a text", "a number", ... as the error line says it.
    static const char* KindName(Kind kind);
};

} // namespace game
