#pragma once
// A whole file read into memory, bytes as they are.
#include <optional>
#include <string>

namespace engine {

/// The file's bytes, or nothing when it cannot be opened or read. Callers say what is missing.
std::optional<std::string> ReadWholeFile(const std::string& path);

} // namespace engine
