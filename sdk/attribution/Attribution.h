#pragma once
// The attribution SDK: events made from tokens and ad-revenue records.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk::attribution {

/// An event made from an event token, optionally carrying revenue.
struct AttributionEvent {
    explicit AttributionEvent(std::string token) : token(std::move(token)) {}
    void SetRevenue(double amount, std::string currencyCode) {
        revenue = amount;
        currency = std::move(currencyCode);
    }
    std::string token;
    std::optional<double> revenue;
    std::string currency;
};

/// An ad-revenue record ("applovin_max_sdk" source and friends).
struct AdRevenue {
    explicit AdRevenue(std::string source) : source(std::move(source)) {}
    std::string source;
    double revenue = 0;
    std::string currency = "USD";
    std::string network;
    std::string adUnit;
    std::string placement;
};

/// Interface of the attribution SDK. Each tracked event or record is appended to attribution.jsonl
/// at once; tokens go there only as a fingerprint, never in the clear. Thread-safe.
class Attribution {
public:
    virtual ~Attribution() = default;
    virtual void TrackEvent(const AttributionEvent& event) = 0;
    virtual void TrackAdRevenue(const AdRevenue& record) = 0;
    /// What was tracked, in order (tokens included, for tests; never logged).
    virtual std::vector<AttributionEvent> Events() const = 0;
    virtual std::vector<AdRevenue> AdRevenues() const = 0;
    virtual std::vector<std::string> Calls() const = 0;

    static Attribution& Get();
    static void Install(std::unique_ptr<Attribution> service);
    static void Reset() { Install(nullptr); }
};

} // namespace sdk::attribution
