/*
 * Checks each event or ad-revenue record, keeps the accepted ones in memory for later reading and
 * appends them to a JSON-lines file. A call is noted in the recorder before any check, so refused
 * records still show up there. mutex_ guards the two deques alone; the recorder and the writer
 * lock for themselves.
 */
#include "sdk/attribution/LocalAttribution.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

#include <cmath>

namespace sdk::attribution {

LocalAttribution::LocalAttribution(engine::Clock& clock) : clock_(clock), writer_("attribution.jsonl") {}

void LocalAttribution::TrackEvent(const AttributionEvent& event) {
    // The token is a secret of the build: neither the call list nor the file holds it in clear.
    calls_.Record("TrackEvent(" + SecretFingerprint(event.token) + ")");
    if (event.token.empty()) {
        engine::Log::Warning("[attribution] event without a token ignored");
        return;
    }
    nlohmann::json rec = {{"t", clock_.Seconds()}, {"kind", "event"}, {"token_id", SecretFingerprint(event.token)}};
    // Revenue is optional: without it the written record has neither revenue nor currency, while
    // the copy in memory keeps the event whole.
    if (event.revenue) {
        // nlohmann::json would write NaN or infinity as null, so such an event is refused before
        // it reaches memory or the file.
        if (!std::isfinite(*event.revenue)) {
            engine::Log::Warning("[attribution] event revenue is not a finite number; event ignored");
            return;
        }
        rec["revenue"] = *event.revenue;
        rec["currency"] = event.currency;
    }
    {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
        // A push adds one entry, so a single pop is enough to hold the limit.
        if (events_.size() > JsonLinesWriter::kKept) events_.pop_front();
    }
    writer_.Append(rec);
}

void LocalAttribution::TrackAdRevenue(const AdRevenue& r) {
    calls_.Record("TrackAdRevenue(" + r.source + ")");
    if (!std::isfinite(r.revenue)) {
        engine::Log::Warning("[attribution] ad revenue is not a finite number; record ignored");
        return;
    }
    {
        std::lock_guard lock(mutex_);
        revenues_.push_back(r);
        if (revenues_.size() > JsonLinesWriter::kKept) revenues_.pop_front();
    }
    writer_.Append({{"t", clock_.Seconds()}, {"kind", "ad_revenue"}, {"source", r.source}, {"revenue", r.revenue},
                    {"currency", r.currency}, {"network", r.network}, {"ad_unit", r.adUnit}, {"placement", r.placement}});
}

std::vector<AttributionEvent> LocalAttribution::Events() const {
    std::lock_guard lock(mutex_);
    return {events_.begin(), events_.end()};
}

std::vector<AdRevenue> LocalAttribution::AdRevenues() const {
    std::lock_guard lock(mutex_);
    return {revenues_.begin(), revenues_.end()};
}

} // namespace sdk::attribution
