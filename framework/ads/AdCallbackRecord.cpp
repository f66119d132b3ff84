#include "framework/ads/AdCallbackRecord.h"

#include "engine/core/Clock.h"
#include "sdk/common/JsonLinesWriter.h"
#include "sdk/common/ServicesConfig.h"

#include <nlohmann/json.hpp>

namespace ZOLT {

void AdCallbackRecord::Append(AD_TYPE format, const char* state, int id) {
    nlohmann::json record{{"t", sdk::ServicesConfig::GetClock().Seconds()},
                          {"sdk", "framework"},
                          {"op", "state"},
                          {"format", AD_TYPEName(format)},
                          {"state", state}};
    if (id >= 0) record["id"] = id;
    // A writer per line: the data folder is read as it stands now, and nothing piles up in memory.
    sdk::JsonLinesWriter("ads.jsonl").Append(record);
}

} // namespace ZOLT
