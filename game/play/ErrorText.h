#pragma once
// The full text of a caught error, as it goes into log lines: its type name, then its message.
#include <exception>
#include <string>

namespace game {

/// "std::invalid_argument: no cup template".
std::string ErrorText(const std::exception& e);

} // namespace game
