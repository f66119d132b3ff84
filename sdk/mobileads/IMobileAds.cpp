/*
 * Shares one non-owning atomic pointer, which must be reset before the SDK it names is destroyed.
 */
#include "sdk/mobileads/IMobileAds.h"

#include <atomic>

namespace sdk {

namespace {
std::atomic<IMobileAds*> gCurrent{nullptr};
}

IMobileAds* IMobileAds::Get() { return gCurrent.load(); }
void IMobileAds::SetCurrent(IMobileAds* sdk) { gCurrent.store(sdk); }

} // namespace sdk
