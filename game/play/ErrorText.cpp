/*
 * Names the error by its dynamic type, so a caught base reference still shows the derived class.
 */
#include "game/play/ErrorText.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace game {

std::string ErrorText(const std::exception& e) {
    int status = 0;
    const char* raw = typeid(e).name();
    // The demangled buffer comes from malloc, hence free as deleter.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    return std::string(status == 0 && name ? name.get() : raw) + ": " + e.what();
}

} // namespace game
