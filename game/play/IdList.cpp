/*
 * Splits comma-joined ID text into entries, tests an ID against such entries and appends an ID to
 * the text. A test walks the entries in order, passing over blank ones before it parses the rest,
 * and the caller's policy decides what a malformed entry does. Appending works on the stored text
 * itself and does not split or parse it.
 */
#include "game/play/IdList.h"

#include "framework/core/Debug.h"

#include <cctype>
#include <cstdint>
#include <set>

namespace game {

std::vector<std::string> IdList::Split(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            // The text after the last comma is an entry too, so "5," gives "5" and "".
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

bool IdList::IsBlank(const std::string& entry) {
    for (unsigned char c : entry)
        if (!std::isspace(c)) return false;
    return true;
}

std::optional<int> IdList::Parse(const std::string& entry) {
    size_t b = 0, e = entry.size();
    while (b < e && std::isspace(static_cast<unsigned char>(entry[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(entry[e - 1]))) --e;
    if (b == e) return std::nullopt;
    bool negative = false;
    if (entry[b] == '+' || entry[b] == '-') {
        negative = entry[b] == '-';
        ++b;
    }
    if (b == e) return std::nullopt;
    std::int64_t value = 0;
    for (size_t i = b; i < e; ++i) {
        unsigned char c = static_cast<unsigned char>(entry[i]);
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Stopping as soon as the magnitude passes 2147483648 keeps the 64-bit value from
        // overflowing on long digit runs. That one extra value is let through for "-2147483648";
        // without the minus sign the range test below refuses it.
        if (value > std::int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<int>(value);
}

bool IdList::Contains(const std::vector<std::string>& list, int id, BadEntry policy, const std::string& listName) {
    static std::set<std::string> reported;   // main thread only, like every owner of a list
    for (const auto& entry : list) {
        if (IsBlank(entry)) continue;
        auto value = Parse(entry);
        if (!value) {
            if (policy == BadEntry::FailTest) {
                ZOLT::Debug::LogError("FormatException: unlock list " + listName + ": entry \"" + entry +
                                      "\" is not a whole number");
                return false;
            }
            // The line break keeps list name and entry apart in the key, and insert reports true
            // on first sight only.
            if (reported.insert(listName + '\n' + entry).second)
                ZOLT::Debug::LogError("unlock list " + listName + ": skipping entry \"" + entry +
                                      "\", not a whole number");
            continue;
        }
        if (*value == id) return true;
    }
    return false;
}

// "" with 7 becomes ",7" and then "7"; "5" with 7 becomes "5,7". Duplicates are not looked for, so
// "5" with 5 gives "5,5".
std::string IdList::Append(const std::string& stored, int id) {
    std::string result = stored + "," + std::to_string(id);
    if (!result.empty() && result.front() == ',') result.erase(0, 1);
    return result;
}

} // namespace game
