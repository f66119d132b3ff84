#pragma once
// The "full text" of an error as the framework logs it: the exception's type name and message.
#include "engine/core/Guard.h"

#include <exception>
#include <string>

namespace ZOLT {

/// "std::runtime_error: boom" for a caught exception.
std::string ErrorText(const std::exception& e);
/// The same for an exception pointer (unknown exceptions give "unknown error").
std::string ErrorText(const std::exception_ptr& e);
/// The same for what a guard caught.
std::string ErrorText(const engine::Thrown& t);

} // namespace ZOLT
