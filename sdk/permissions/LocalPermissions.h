#pragma once
// The local permission service: a configured set of granted permissions.
#include "sdk/common/CallRecorder.h"
#include "sdk/permissions/Permissions.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

namespace sdk::permissions {

class LocalPermissions final : public Permissions {
public:
    /// Reads "granted" (array of names) and "grant_on_request" from the "permissions" section.
    explicit LocalPermissions(const nlohmann::json& section);
    bool HasUserAuthorizedPermission(const std::string& permission) const override;
    void RequestUserPermission(const std::string& permission) override;
    std::vector<std::string> Calls() const override { return calls_.Calls(); }

private:
    mutable std::mutex mutex_;
    std::set<std::string> granted_;
    bool grantOnRequest_ = true;
    mutable CallRecorder calls_;
};

} // namespace sdk::permissions
