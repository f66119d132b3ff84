#pragma once
// The steps of buffet mode as authored in Buffet/steps.json: the step assets in order (empty
// entries are the pouring and drinking steps) and the topping dispenser template.
#include "game/content/BuffetSO.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

/// Reads the buffet content; cup, topping and straw templates must be registered
/// first (ContentLibrary::RegisterTemplates). Bad entries are dropped with an error line naming the
/// file, the step and the item; a missing or unreadable file gives no steps. See docs/levels.md.
class BuffetContent {
public:
    static constexpr const char* kFile = "Buffet/steps.json";
    /// The steps of the file; its dispenser template, "Buffet/Dispenser", is registered first
    /// (once per run).
    static std::vector<std::shared_ptr<BuffetSO>> LoadSteps(const std::string& file = kFile);
    /// The same from an already read document; `file` names it in error lines.
    static std::vector<std::shared_ptr<BuffetSO>> ReadSteps(const nlohmann::json& j, const std::string& file);

private:
    static void RegisterDispenser(const nlohmann::json& j, const std::string& file);
};

} // namespace game
