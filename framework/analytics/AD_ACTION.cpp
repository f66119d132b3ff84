/*
 * Turns an ad action into the text an ad event carries. The switch has no default, so a number
 * cast to the enum from outside its range, such as 11, drops through to "unknown".
 */
#include "framework/analytics/AD_ACTION.h"

namespace ZOLT {

const char* AD_ACTIONName(AD_ACTION v) {
    switch (v) {
    case AD_ACTION::load: return "load";
    case AD_ACTION::load_done: return "load_done";
    case AD_ACTION::load_fail: return "load_fail";
    case AD_ACTION::show: return "show";
    case AD_ACTION::show_fail: return "show_fail";
    case AD_ACTION::show_open: return "show_open";
    case AD_ACTION::show_open_fail: return "show_open_fail";
    case AD_ACTION::show_resume: return "show_resume";
    case AD_ACTION::show_resume_fail: return "show_resume_fail";
    case AD_ACTION::click: return "click";
    case AD_ACTION::impression: return "impression";
    }
    return "unknown";
}

} // namespace ZOLT
