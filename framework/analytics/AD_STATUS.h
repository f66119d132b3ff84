#pragma once
// Status of an ad event, sent as its enumerator name ("ad_status").

namespace ZOLT {

enum class AD_STATUS : int { init = 0, fail = 1, success = 2 };
/// "init", "fail" or "success".
const char* AD_STATUSName(AD_STATUS v);

} // namespace ZOLT
