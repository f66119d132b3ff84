/*
 * Gives the text for a status; a value outside the enumerators ends up as "Completed".
 */
#include "sdk/common/TaskStatus.h"

namespace sdk {

const char* TaskStatusName(TaskStatus s) {
    switch (s) {
    case TaskStatus::Completed: return "Completed";
    case TaskStatus::Failed: return "Failed";
    case TaskStatus::Cancelled: return "Cancelled";
    }
    return "Completed";
}

} // namespace sdk
