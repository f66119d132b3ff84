/*
 * Maps an ad status to its event text, with "unknown" for an out-of-range cast.
 */
#include "framework/analytics/AD_STATUS.h"

namespace ZOLT {

const char* AD_STATUSName(AD_STATUS v) {
    switch (v) {
    case AD_STATUS::init: return "init";
    case AD_STATUS::fail: return "fail";
    case AD_STATUS::success: return "success";
    }
    return "unknown";
}

} // namespace ZOLT
