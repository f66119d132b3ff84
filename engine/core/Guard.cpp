/*
 * Turns a caught error into text, with or without its type name, or "unknown error" when none is
 * held.
 */
#include "engine/core/Guard.h"

#include <typeinfo>

namespace engine {

std::string Thrown::Text() const {
    if (!error) return "unknown error";
    return std::string(typeid(*error).name()) + ": " + error->what();
}

std::string Thrown::Message() const { return error ? std::string(error->what()) : std::string("unknown error"); }

} // namespace engine
