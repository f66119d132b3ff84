/*
 * Keeps a bounded list of call descriptions behind one mutex, dropping the oldest once kKept is
 * passed.
 */
#include "sdk/common/CallRecorder.h"

namespace sdk {

void CallRecorder::Record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    if (calls_.size() > kKept) calls_.pop_front();
}

std::vector<std::string> CallRecorder::Calls() const {
    std::lock_guard lock(mutex_);
    return {calls_.begin(), calls_.end()};
}

// An empty prefix counts every kept call; a call shorter than the prefix never matches.
int CallRecorder::Count(std::string_view prefix) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& c : calls_)
        if (std::string_view(c).substr(0, prefix.size()) == prefix) ++n;
    return n;
}

void CallRecorder::Clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

} // namespace sdk
