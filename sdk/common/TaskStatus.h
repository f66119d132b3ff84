#pragma once
// How an asynchronous stand-in operation ended; handed to its completion callback.

namespace sdk {

enum class TaskStatus { Completed, Failed, Cancelled };

/// "Completed", "Failed" or "Cancelled".
const char* TaskStatusName(TaskStatus s);

} // namespace sdk
