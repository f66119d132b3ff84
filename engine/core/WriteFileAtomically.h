#pragma once
// A whole file written beside its old copy and then put in its place, so a failed write never
// leaves a truncated or empty file where the old one was.
#include <string>
#include <string_view>

namespace engine {

/// Writes `bytes` to "<path>.tmp", flushes it to the disk and renames it over `path`. On any
/// failure (full disk, read-only folder) the old file is left as it was, the temporary one is
/// removed, `error` says why and the answer is false. Creates the parent folder when missing.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

} // namespace engine
