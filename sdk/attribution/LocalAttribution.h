#pragma once
// The local attribution SDK: events and ad-revenue records appended to attribution.jsonl.
#include "sdk/attribution/Attribution.h"
#include "sdk/common/CallRecorder.h"
#include "sdk/common/JsonLinesWriter.h"

#include <deque>
#include <mutex>

namespace engine {
class Clock;
}

namespace sdk::attribution {

class LocalAttribution final : public Attribution {
public:
    explicit LocalAttribution(engine::Clock& clock);
    void TrackEvent(const AttributionEvent& event) override;
    void TrackAdRevenue(const AdRevenue& record) override;
    std::vector<AttributionEvent> Events() const override;
    std::vector<AdRevenue> AdRevenues() const override;
    std::vector<std::string> Calls() const override { return calls_.Calls(); }

private:
    engine::Clock& clock_;
    mutable std::mutex mutex_;
    // The latest JsonLinesWriter::kKept of each; the file holds them all.
    std::deque<AttributionEvent> events_;
    std::deque<AdRevenue> revenues_;
    CallRecorder calls_;
    JsonLinesWriter writer_;
};

} // namespace sdk::attribution
