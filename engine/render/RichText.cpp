/*
 * Turns text with colour tags into runs of plain text, each with one colour. The input is first
 * cut into tokens, then opening and closing tags are paired like brackets, and last the tokens are
 * walked with a stack of colours whose top colours the next piece of text. Malformed, unknown or
 * unpaired tags are not errors: they stay in the output as literal text. Stripping tags runs the
 * same parse and drops the colours, so both agree on what counts as a tag.
 */
#include "engine/render/RichText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace engine {
namespace {

struct Named {
    const char* name;
    unsigned rgb;
};
// Names must be lower case, since ParseColor lowers its input before comparing. The array size
// must match the entries: a spare one would have a null name, which the comparison cannot take.
constexpr std::array<Named, 24> kNames{{
    {"aqua", 0x00ffff}, {"black", 0x000000}, {"blue", 0x0000ff}, {"brown", 0xa52a2a},
    {"cyan", 0x00ffff}, {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff}, {"green", 0x008000},
    {"grey", 0x808080}, {"gray", 0x808080}, {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080}, {"olive", 0x808000},
    {"orange", 0xffa500}, {"purple", 0x800080}, {"red", 0xff0000}, {"silver", 0xc0c0c0},
    {"teal", 0x008080}, {"white", 0xffffff}, {"yellow", 0xffff00}, {"pink", 0xffc0cb},
}};

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One piece of the input: literal text, an opening colour tag or a closing tag.
struct Token {
    enum Kind { Text, Open, Close } kind;
    // A view into the caller's text, so tokens must not outlive it.
    std::string_view raw;
    glm::vec4 color{1.0f};
    bool matched = false;
};

std::vector<Token> Tokenise(std::string_view text) {
    std::vector<Token> out;
    size_t i = 0, literalStart = 0;
    auto flush = [&](size_t end) {
        if (end > literalStart) out.push_back({Token::Text, text.substr(literalStart, end - literalStart)});
    };
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const size_t close = text.find('>', i + 1);
        const size_t nextOpen = text.find('<', i + 1);
        // Another '<' before the next '>' makes this one literal: in "a<b<color=red>" the scan
        // steps on and still finds the tag.
        if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
            ++i;
            continue;
        }
        const std::string_view inner = text.substr(i + 1, close - i - 1);
        const std::string_view raw = text.substr(i, close - i + 1);
        if (inner == "/color") {
            flush(i);
            out.push_back({Token::Close, raw});
            literalStart = i = close + 1;
            continue;
        }
        if (inner.substr(0, 6) == "color=") {
            if (auto c = RichText::ParseColor(inner.substr(6))) {
                flush(i);
                out.push_back({Token::Open, raw, *c});
                literalStart = i = close + 1;
                continue;
            }
        }
        // Not a usable tag: literalStart stays put, so these characters join the surrounding
        // literal.
        ++i;
    }
    flush(text.size());
    // Pair tags like brackets; whatever stays unpaired is shown as written.
    std::vector<size_t> open;
    // A closing tag takes the nearest open one. In "<color=red>x<color=blue>y</color>" blue is
    // matched and red stays unmatched, giving "<color=red>x" in the base colour and "y" in blue.
    for (size_t k = 0; k < out.size(); ++k) {
        if (out[k].kind == Token::Open) {
            open.push_back(k);
        } else if (out[k].kind == Token::Close && !open.empty()) {
            out[open.back()].matched = true;
            out[k].matched = true;
            open.pop_back();
        }
    }
    return out;
}

} // namespace

std::optional<glm::vec4> RichText::ParseColor(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.empty()) return std::nullopt;
    if (v[0] == '#') {
        v.remove_prefix(1);
        if (v.size() != 6 && v.size() != 8) return std::nullopt;
        // Alpha starts at 1 and is overwritten only by the eight-digit form; "#ff0080" gives 1, 0,
        // 128/255, 1.
        float c[4] = {1, 1, 1, 1};
        for (size_t k = 0; k < v.size(); k += 2) {
            const int hi = Hex(v[k]), lo = Hex(v[k + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c[k / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return glm::vec4(c[0], c[1], c[2], c[3]);
    }
    std::string lower(v);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    for (const auto& n : kNames)
        if (lower == n.name)
            return glm::vec4(static_cast<float>((n.rgb >> 16) & 0xff) / 255.0f, static_cast<float>((n.rgb >> 8) & 0xff) / 255.0f,
                             static_cast<float>(n.rgb & 0xff) / 255.0f, 1.0f);
    return std::nullopt;
}

std::vector<TextSpan> RichText::Parse(std::string_view text, const glm::vec4& baseColor) {
    std::vector<TextSpan> spans;
    std::vector<glm::vec4> stack{baseColor};
    auto append = [&](std::string_view s) {
        if (s.empty()) return;
        // Neighbours of equal colour merge, so an unmatched tag shown as text doesn't split a
        // span.
        if (!spans.empty() && spans.back().color == stack.back()) spans.back().text += s;
        else spans.push_back({std::string(s), stack.back()});
    };
    for (const Token& t : Tokenise(text)) {
        if (t.kind == Token::Text || !t.matched) append(t.raw);
        else if (t.kind == Token::Open) stack.push_back(t.color);
        else stack.pop_back();
    }
    return spans;
}

std::string RichText::StripTags(std::string_view text) {
    std::string out;
    for (const auto& s : Parse(text, glm::vec4(1.0f))) out += s.text;
    return out;
}

} // namespace engine
