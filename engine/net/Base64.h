#pragma once
// Base64 (RFC 4648, standard alphabet with '=' padding): how asset bundles carry binary data
// (PNG sprites) inside their JSON manifest.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Encodes bytes, padded with '=', without line breaks.
std::string EncodeBase64(std::string_view bytes);
/// Decodes base64 text; spaces and line breaks are skipped, padding is optional. Nothing for
/// any other character, for misplaced padding, or for a length that cannot be base64.
std::optional<std::string> DecodeBase64(std::string_view text);

} // namespace engine
