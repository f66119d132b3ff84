#pragma once
// Level states of the level analytics events, sent as their enumerator names.

namespace ZOLT {

enum class LEVEL_STATE_EVENT : int { start_level = 0, fail_level = 1, win_level = 2 };
/// "start_level", "fail_level" or "win_level".
const char* LEVEL_STATE_EVENTName(LEVEL_STATE_EVENT v);

} // namespace ZOLT
