/*
 * Builds the steps of buffet mode from a JSON document. LoadSteps reads the file and hands it to
 * ReadSteps, which registers the dispenser template first and then walks the steps in order,
 * making their items through ReadItem. Items look up their templates by name, so the cup, topping
 * and straw templates have to be registered beforehand. A bad item costs only itself, a step with
 * a wrongly typed member leaves the list, and a null or non-object step stays in it as a null
 * pointer.
 */
#include "game/content/BuffetContent.h"

#include "engine/core/GameObject.h"
#include "engine/core/JsonInput.h"
#include "engine/resources/Resources.h"
#include "engine/skeletal/SkeletonAnimation.h"
#include "framework/core/Debug.h"
#include "game/content/ContentLibrary.h"
#include "game/content/ContentMembers.h"
#include "game/content/LevelData.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace game {

namespace {

constexpr const char* kDispenser = "Buffet/Dispenser";
using Kind = ContentMembers::Kind;

void Bad(const std::string& file, const std::string& what) { ZOLT::Debug::LogError(file + ": " + what); }

// A written type wins over the step's idList, and an unknown text is not rescued by it: "cup" in
// lower case gives nullopt. Without the member, idList is cast directly, so 1 gives the TypeItem
// of value 1 and 3 gives nullopt. The cast ties the enum's first values to the step numbering.
std::optional<TypeItem> TypeOf(const nlohmann::json& item, int idList) {
    if (!item.contains("type")) {
        if (idList >= 0 && idList <= 2) return static_cast<TypeItem>(idList);
        return std::nullopt;
    }
    const auto& t = item["type"];
    if (t == "Cup") return TypeItem::Cup;
    if (t == "Topping") return TypeItem::Topping;
    if (t == "Straw") return TypeItem::Straw;
    return std::nullopt;
}

float Finite(const nlohmann::json& j, const char* key, float fallback) {
    // The limit is tested on the double, before narrowing: 1e39 is a valid double but beyond
    // float, so it gives the fallback. The negated comparison turns NaN away too.
    if (!j.contains(key) || !j[key].is_number() || !(std::fabs(j[key].get<double>()) <= std::numeric_limits<float>::max()))
        return fallback;
    return j[key].get<float>();
}

std::shared_ptr<LevelBuffet> ReadItem(const nlohmann::json& item, int idList, const std::string& where,
                                      const std::string& file) {
    if (!item.is_object()) {
        Bad(file, where + " is not an object, dropped");
        return nullptr;
    }
    // Must come before the get calls below, which would throw on a member of another type.
    if (!ContentMembers::Typed(item, file, where,
                               {{"type", Kind::Text}, {"model", Kind::Text}, {"PreviewImage", Kind::Text},
                                {"Colors", Kind::List}, {"spin", Kind::Flag}}))
        return nullptr;
    auto type = TypeOf(item, idList);
    if (!type) {
        Bad(file, where + " has no known \"type\" (Cup, Topping or Straw), dropped");
        return nullptr;
    }
    auto out = std::make_shared<LevelBuffet>();
    out->typeItem = *type;
    // Typed lets absent members pass, so the required model still needs its own test.
    if (!item.contains("model") || !item["model"].is_string()) {
        Bad(file, where + " has no \"model\", dropped");
        return nullptr;
    }
    const std::string model = item["model"].get<std::string>();
    out->model = engine::Resources::LoadTemplate(model);
    if (!out->model) {
        Bad(file, where + " names the unknown template " + model + ", dropped");
        return nullptr;
    }
    if (item.contains("PreviewImage"))
        out->PreviewImage =
            engine::Resources::LoadSprite(item["PreviewImage"].get<std::string>(), ContentLibrary::kPixelsPerUnit);
    if (item.contains("Colors"))
        for (const auto& c : item["Colors"]) {
            // A bad colour drops only itself, and the later ones move up: with the second of three
            // bad, Colors holds two.
            if (auto colour = LevelData::ReadColor(c)) out->Colors.push_back(*colour);
            else Bad(file, where + ": colour " + engine::JsonText(c) + " is not r,g,b[,a] from 0 to 1, dropped");
        }
    if (item.contains("spin") && item["spin"].get<bool>()) {
        out->spin = engine::Resources::LoadTemplate(kDispenser);
        if (!out->spin) Bad(file, where + " asks for the dispenser, which is not registered; dropped directly");
    }
    return out;
}

} // namespace

void BuffetContent::RegisterDispenser(const nlohmann::json& j, const std::string& file) {
    // The first document to get here decides the rig; the dispenser entry of a later one is
    // ignored.
    if (engine::Resources::HasTemplate(kDispenser)) return;
    // An empty object stands for a missing entry, so the defaults below apply to every member.
    nlohmann::json d = j.is_object() && j.contains("dispenser") && j["dispenser"].is_object() ? j["dispenser"]
                                                                                              : nlohmann::json::object();
    // A dispenser entry with a wrongly typed member is skipped as a whole: the built-in rig stands in.
    if (!ContentMembers::Typed(d, file, "dispenser",
                               {{"skeleton", Kind::Text}, {"x", Kind::Number}, {"y", Kind::Number}, {"scale", Kind::Number}}))
        d = nlohmann::json::object();
    const std::string skeleton = d.contains("skeleton") ? d["skeleton"].get<std::string>() : "Skeleton/dispenser";
    const float x = Finite(d, "x", 0.0f), y = Finite(d, "y", 10.0f), scale = Finite(d, "scale", 2.0f);
    // The builder captures plain copies, so it does not depend on the document after this method
    // returns.
    engine::Resources::RegisterTemplate(kDispenser, [=](engine::GameObject& root) {
        root.name = "Dispenser";
        root.transform().SetLocalPosition({x, y, 0.0f});
        root.transform().SetLocalScale(glm::vec3(scale));
        auto* rig = root.AddComponent<engine::SkeletonAnimation>();
        rig->skeletonPath = skeleton;
        rig->sortingOrder = 20;
    });
}

std::vector<std::shared_ptr<BuffetSO>> BuffetContent::LoadSteps(const std::string& file) {
    auto j = engine::Resources::LoadJson(file);
    if (!j) return {};
    return ReadSteps(*j, file);
}

std::vector<std::shared_ptr<BuffetSO>> BuffetContent::ReadSteps(const nlohmann::json& j, const std::string& file) {
    RegisterDispenser(j, file);   // dispenser toppings name it
    std::vector<std::shared_ptr<BuffetSO>> out;
    if (!j.is_object() || !j.contains("steps") || !j["steps"].is_array()) {
        Bad(file, "no \"steps\" list, buffet mode has no steps");
        return out;
    }
    int index = 0;
    for (const auto& s : j["steps"]) {
        // Counted before the checks, so error lines give the position in the document. After a
        // skipped step 1, step 2 is still reported as 2 although it lands at index 1 of the
        // result.
        const int stepIndex = index++;
        if (s.is_null()) {
            out.push_back(nullptr);
            continue;
        }
        if (!s.is_object()) {
            Bad(file, fmt::format("step {0} is neither an object nor null, taken as a special step", stepIndex));
            out.push_back(nullptr);
            continue;
        }
        // A failed check pushes nothing, unlike the null entries above, so the following steps
        // move up by one.
        if (!ContentMembers::Typed(s, file, fmt::format("step {0}", stepIndex),
                                   {{"nameStep", Kind::Text}, {"idList", Kind::WholeNumber},
                                    {"sizeScaleItem", Kind::Number}, {"items", Kind::List}}))
            continue;
        auto step = std::make_shared<BuffetSO>();
        if (s.contains("nameStep")) step->nameStep = s["nameStep"].get<std::string>();
        // The result always holds a value here, because Typed has accepted idList through the same
        // WholeNumber.
        if (s.contains("idList")) step->idList = *ContentMembers::WholeNumber(s["idList"]);
        step->sizeScaleItem = Finite(s, "sizeScaleItem", 1.0f);
        if (s.contains("items")) {
            int itemIndex = 0;
            for (const auto& item : s["items"]) {
                // The item index also advances for dropped items, which keeps the error lines in
                // step with the file.
                auto read = ReadItem(item, step->idList, fmt::format("step {0} item {1}", stepIndex, itemIndex++), file);
                if (read) step->listItem.push_back(std::move(read));
            }
        } else {
            Bad(file, fmt::format("step {0} has no \"items\" list, its page is empty", stepIndex));
        }
        out.push_back(std::move(step));
    }
    return out;
}

} // namespace game
