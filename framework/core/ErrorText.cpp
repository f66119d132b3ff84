/*
 * Turns an exception, in any of three forms, into log text made of its readable type name and its
 * message.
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
    // The demangled name is allocated with malloc, so std::free must release it.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}
} // namespace

std::string ErrorText(const std::exception& e) { return Demangle(typeid(e).name()) + ": " + e.what(); }

std::string ErrorText(const std::exception_ptr& e) {
    std::string text = "unknown error";
    // A null pointer must not be rethrown; it keeps the default text.
    if (e) engine::Guard([&] { std::rethrow_exception(e); }, [&](const engine::Thrown& t) { return text = ErrorText(t); },
                         [](const std::string&) {});
    return text;
}

std::string ErrorText(const engine::Thrown& t) { return t.error ? ErrorText(*t.error) : "unknown error"; }

} // namespace ZOLT
