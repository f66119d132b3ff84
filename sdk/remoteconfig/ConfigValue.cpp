/*
 * Turns a value's text into a finite double: TryDouble does the strict parse, and DoubleValue adds
 * a logged fallback of 0.
 */
#include "sdk/remoteconfig/ConfigValue.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace sdk::remoteconfig {

bool ConfigValue::TryDouble(double& out) const {
    out = 0;
    const char* begin = text_.c_str();
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r') ++begin;
    if (!*begin) return false;
    char* end = nullptr;
    errno = 0;
    // strtod stops at the first character it cannot use: "12 " leaves a blank that is skipped
    // below, while "12px" leaves "px" and fails the `*end` test.
    double v = std::strtod(begin, &end);
    if (end == begin || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    // strtod accepts "nan" and "inf" without a range error, so finiteness needs its own test.
    if (*end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

double ConfigValue::DoubleValue() const {
    double v = 0;
    if (TryDouble(v)) return v;
    // The text comes from outside: quote only a bounded, printable prefix of it.
    std::string shown;
    for (char c : text_.substr(0, 40)) shown += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (text_.size() > 40) shown += "...";
    engine::Log::Warning(fmt::format("[remoteconfig] value of \"{}\" is not a finite number (\"{}\"); reading 0", key_, shown));
    return 0;
}

} // namespace sdk::remoteconfig
