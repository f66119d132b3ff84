#pragma once
// One remote-configuration value, as the service hands it out.
#include <string>

namespace sdk::remoteconfig {

/// The service's value object for one key: its text and whether it holds data at all. Values are
/// stored as text; the number reading parses that text. A copyable value type.
class ConfigValue {
public:
    ConfigValue() = default;
    ConfigValue(std::string key, std::string text) : key_(std::move(key)), text_(std::move(text)), hasData_(true) {}

    /// False for the empty value (a key the service does not hold).
    bool HasData() const { return hasData_; }
    const std::string& Key() const { return key_; }

    /// The text form; "" for the empty value.
    const std::string& StringValue() const { return text_; }

    /// The floating-point reading. Text that is not a finite number (letters, "", "NaN",
    /// "inf", a magnitude beyond double range) reads as 0 and logs a warning naming the key, so
    /// a caller's arithmetic never sees NaN or infinity. Surrounding white space is allowed.
    double DoubleValue() const;
    /// As DoubleValue, but says whether the text was a finite number instead of logging.
    bool TryDouble(double& out) const;

private:
    std::string key_;
    std::string text_;
    bool hasData_ = false;
};

} // namespace sdk::remoteconfig
