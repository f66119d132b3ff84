#pragma once
// Action of an ad event, sent as its enumerator name ("ad_action").

namespace ZOLT {

enum class AD_ACTION : int {
    load = 0,
    load_done = 1,
    load_fail = 2,
    show = 3,
    show_fail = 4,
    show_open = 5,
    show_open_fail = 6,
    show_resume = 7,
    show_resume_fail = 8,
    click = 9,
    impression = 10,
};
/// The enumerator name ("load", "show_open_fail", "impression", ...).
const char* AD_ACTIONName(AD_ACTION v);

} // namespace ZOLT
