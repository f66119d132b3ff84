#pragma once
// The ID list: the one value format of every unlock key, in the preference store and in the
// remote configuration. Decimal item IDs joined by ","; "" holds no ID.
#include <optional>
#include <string>
#include <vector>

namespace game {

/// Reading, testing and extending ID lists. The owners of the lists (cup, topping and straw
/// managers, the drink menu) keep them as vectors of strings exactly as split, blanks included.
class IdList {
public:
    /// Splits on "," keeping every entry: "" gives one empty entry, "5,,8" gives "5", "", "8".
    static std::vector<std::string> Split(const std::string& text);

    /// How a test treats an entry that is neither blank nor a whole number (such entries can
    /// only come from the remote configuration).
    enum class BadEntry {
        /// The whole test answers false, with one error line per test (topping and straw lists).
        FailTest,
        /// The entry is skipped and the test goes on; the entry is logged once per list and text
        /// for the life of the process, so a bad remote value does not flood the log.
        SkipEntry,
    };

    /// True at the first entry that parses as `id`. Blank entries are ignored. `listName` names
    /// the list in log lines.
    static bool Contains(const std::vector<std::string>& list, int id, BadEntry policy,
                         const std::string& listName);

    /// Parses one entry as a decimal 32-bit integer: surrounding white space and one leading
    /// sign allowed, leading zeros allowed. Empty when the entry is not such a number.
    static std::optional<int> Parse(const std::string& entry);
    /// Empty or only white space.
    static bool IsBlank(const std::string& entry);

    /// The stored text after adding `id`: stored + "," + id, with one leading "," removed.
    static std::string Append(const std::string& stored, int id);
};

} // namespace game
