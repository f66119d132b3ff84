/*
 * Builds the log text of an exception from its demangled runtime type name and its what() message;
 * the pointer overload rethrows to reach the object, and gives a fixed text for a null pointer or
 * a type outside std::exception.
 */
#include "framework/core/ErrorText.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace ZOLT {
namespace {
std::string Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}
} // namespace

std::string ErrorText(const std::exception& e) { return Demangle(typeid(e).name()) + ": " + e.what(); }

std::string ErrorText(const std::exception_ptr& e) {
    if (!e) return "unknown error";
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ErrorText(ex);
    } catch (...) {
        return "unknown error";
    }
}

} // namespace ZOLT
