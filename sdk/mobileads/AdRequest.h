#pragma once
#include <map>
#include <string>

namespace sdk {

/// One ad request. Extras travel with it to the network ("collapsible" = "bottom" makes a banner
/// collapsible, anchored at the bottom).
struct AdRequest {
    std::map<std::string, std::string> Extras;

    AdRequest& AddExtra(const std::string& key, const std::string& value) {
        Extras[key] = value;
        return *this;
    }
};

} // namespace sdk
