#pragma once
// The platform's runtime permissions (the notification permission is the one the game asks for).
#include <memory>
#include <string>
#include <vector>

namespace sdk::permissions {

/// Interface of the permission service. Thread-safe.
class Permissions {
public:
    virtual ~Permissions() = default;
    virtual bool HasUserAuthorizedPermission(const std::string& permission) const = 0;
    /// Shows the platform's request; the answer is configured (no result is returned).
    virtual void RequestUserPermission(const std::string& permission) = 0;
    virtual std::vector<std::string> Calls() const = 0;

    static Permissions& Get();
    static void Install(std::unique_ptr<Permissions> service);
    static void Reset() { Install(nullptr); }
};

} // namespace sdk::permissions
