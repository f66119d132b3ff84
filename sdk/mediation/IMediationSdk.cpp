/*
 * Keeps the current SDK as an atomic, non-owning pointer, so threads can read it without a lock.
 */
#include "sdk/mediation/IMediationSdk.h"

#include <atomic>

namespace sdk {

namespace {
std::atomic<IMediationSdk*> gCurrent{nullptr};
}

IMediationSdk* IMediationSdk::Get() { return gCurrent.load(); }
void IMediationSdk::SetCurrent(IMediationSdk* sdk) { gCurrent.store(sdk); }

} // namespace sdk
