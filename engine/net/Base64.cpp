/*
 * Converts between raw bytes and base64 text, three bytes to four symbols of six bits each.
 * Encoding works group by group, while decoding streams symbols through a bit accumulator and so
 * needs no grouping of its input. kAlphabet and Value() are inverse mappings and must change
 * together.
 */
#include "engine/net/Base64.h"

#include <algorithm>

namespace engine {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
} // namespace

// A short last group is filled with zero bits and '='. "Ma" gives v = 0x4D6100, whose sextets 19,
// 22 and 4 become "TWE", then one '='.
std::string EncodeBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        // The unsigned cast keeps a byte of 0x80 or more from sign-extending over the other bits.
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (n > 1) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (n > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[v & 63] : '=';
    }
    return out;
}

// A byte comes out whenever eight bits are waiting. For "TWE=", 12 bits give 'M' and keep 4, then
// 10 bits give 'a' and the last 2 are dropped. Empty text decodes to an empty string, not to
// nullopt.
std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned acc = 0;
    int bits = 0;
    int symbols = 0;  // data symbols since the start
    int padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding > 0) return std::nullopt;  // data after padding
        const int v = Value(c);
        if (v < 0) return std::nullopt;
        // Old high bits shift out of the unsigned accumulator harmlessly, since the mask below
        // takes just eight.
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        ++symbols;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    // One symbol left over cannot carry a byte; padding only completes the last group of four.
    if (symbols % 4 == 1 || padding > 2 || (padding > 0 && (symbols + padding) % 4 != 0)) return std::nullopt;
    return out;
}

} // namespace engine
