/*
 * Parses hexadecimal colour text into float channels and blends colours. ColorFromHex narrows the
 * accepted lengths and then hands over to ColorFromHtmlHex, so the digits are read in one place.
 */
#include "engine/math/Color.h"

#include <algorithm>
#include <string>

namespace engine {
namespace {
// Gives -1 for a non-digit, which callers must test before combining digits.
int HexDigit(char ch) {
    return ch >= '0' && ch <= '9'   ? ch - '0'
           : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
           : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                    : -1;
}
} // namespace

std::optional<Color> ColorFromHtmlHex(std::string_view text) {
    if (text.empty() || text.front() != '#') return std::nullopt;
    text.remove_prefix(1);
    const size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    const bool shortForm = n <= 4;
    const size_t channels = shortForm ? n : n / 2;
    // Alpha starts at 1 and is overwritten only when the text has a fourth channel.
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < channels; ++i) {
        int v = 0;
        if (shortForm) {
            const int d = HexDigit(text[i]);
            if (d < 0) return std::nullopt;
            v = d * 17;  // #F00 is #FF0000
        } else {
            const int hi = HexDigit(text[i * 2]), lo = HexDigit(text[i * 2 + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // Two digits make one byte: "80" is 8 * 16 + 0 = 128, stored as about 0.502.
            v = hi * 16 + lo;
        }
        c[i] = static_cast<float>(v) / 255.0f;
    }
    return Color(c[0], c[1], c[2], c[3]);
}

std::optional<Color> ColorFromHex(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    // Checked here because the parser below would also take the 3 and 4 digit forms.
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    std::string html(1, '#');
    html += hex;
    return ColorFromHtmlHex(html);
}

Color LerpColor(const Color& a, const Color& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}

} // namespace engine
