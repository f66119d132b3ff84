#pragma once
#include <cstdint>
#include <string>

namespace sdk {

/// Revenue of one paid impression of the mobile-ads SDK.
struct AdValue {
    enum class PrecisionType { Unknown = 0, Estimated = 1, PublisherProvided = 2, Precise = 3 };
    PrecisionType Precision = PrecisionType::Estimated;
    int64_t Value = 0;             // millionths of the currency unit
    std::string CurrencyCode = "USD";
};

} // namespace sdk
