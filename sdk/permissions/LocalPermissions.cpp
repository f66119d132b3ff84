/*
 * Answers permission checks from a set of names filled by the configuration and, when
 * grant_on_request is on, by requests. Checks and requests are recorded first, then use the set
 * under one mutex.
 */
#include "sdk/permissions/LocalPermissions.h"

#include "engine/core/Log.h"
#include "sdk/common/ServicesConfig.h"

namespace sdk::permissions {

LocalPermissions::LocalPermissions(const nlohmann::json& sec) {
    grantOnRequest_ = ReadBool(sec, "permissions", "grant_on_request", true);
    if (auto it = sec.find("granted"); it != sec.end()) {
        if (!it->is_array()) {
            // A wrong type costs just this setting: the set stays empty and construction goes on.
            engine::Log::Warning("[services] permissions.granted must be an array of names; none granted");
        } else {
            for (auto& p : *it)
                if (p.is_string()) granted_.insert(p.get<std::string>());
                else engine::Log::Warning("[services] permissions.granted holds a non-text entry; skipped");
        }
    }
}

bool LocalPermissions::HasUserAuthorizedPermission(const std::string& permission) const {
    calls_.Record("HasUserAuthorizedPermission(" + permission + ")");
    std::lock_guard lock(mutex_);
    return granted_.count(permission) > 0;
}

void LocalPermissions::RequestUserPermission(const std::string& permission) {
    calls_.Record("RequestUserPermission(" + permission + ")");
    std::lock_guard lock(mutex_);
    // With the flag off a request changes nothing; with it on, repeating one has no further
    // effect, as a set keeps a single copy.
    if (grantOnRequest_) granted_.insert(permission);
}

} // namespace sdk::permissions
