/*
 * Turns the JSON catalogues of cups, toppings and straws into registered templates, and reads the
 * catalogues and the level files into the lists the game works with. RegisterTemplates has to run
 * before the Load methods, because they look templates up by the names it registers. Catalogue
 * readers pass their entries through Entries and Usable, so they agree on which ones count. Shapes
 * and numbers are settled at registration, while the objects themselves are put together by the
 * builder functions handed to Resources.
 */
#include "game/content/ContentLibrary.h"

#include "engine/core/Scene.h"
#include "engine/core/JsonInput.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/resources/Resources.h"
#include "framework/core/Debug.h"
#include "game/content/ContentMembers.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace game {

namespace {

// These strings are the asset path, the prefix of error lines and the key by which Usable picks
// its member list, so a reader has to pass the matching constant.
const std::string kCups = "Cups/cups.json";
const std::string kToppings = "Toppings/toppings.json";
const std::string kStraws = "Straws/straws.json";

void Bad(const std::string& file, const std::string& what) { ZOLT::Debug::LogError(file + ": " + what); }

// The elements are copied out, so they stay valid after the loaded document is gone. A document
// that cannot be loaded gives an empty list, and the callers' loops then do nothing.
std::vector<nlohmann::json> Entries(const std::string& path) {
    auto j = engine::Resources::LoadJson(path);
    if (!j) return {};
    if (!j->is_array()) {
        Bad(path, "not a list, nothing loaded");
        return {};
    }
    return std::vector<nlohmann::json>(j->begin(), j->end());
}

bool Name(const nlohmann::json& e, const std::string& file, std::string& out) {
    // A slash is refused because the name becomes the last part of a template path such as
    // "Cups/<name>". The output is written only on success.
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty() ||
        e["name"].get<std::string>().find('/') != std::string::npos) {
        Bad(file, "entry " + engine::JsonText(e) + " has no usable \"name\", skipped");
        return false;
    }
    out = e["name"].get<std::string>();
    return true;
}

// The entry's members are typed already (Usable); a number out of its range falls back.
float Number(const nlohmann::json& e, const char* key, float fallback, float min, float max, const std::string& file) {
    if (!e.contains(key)) return fallback;
    // Compared as a double before narrowing, so a huge value cannot slip through the conversion. A
    // cup wall of 0.01 lies under its minimum of 0.05 and becomes 0.3, and the cup itself is kept.
    if (!std::isfinite(e[key].get<double>()) || e[key].get<double>() < min || e[key].get<double>() > max) {
        Bad(file, std::string("\"") + key + "\" of " + e.value("name", std::string("?")) + " is out of range, " +
                      std::to_string(fallback) + " used");
        return fallback;
    }
    return e[key].get<float>();
}

using Kind = ContentMembers::Kind;

// A catalogue entry the readers may take: an object with a usable name whose members have their
// types. Every reader of a catalogue asks the same, so an entry is skipped everywhere or nowhere.
bool Usable(const nlohmann::json& e, const std::string& file, std::string& name) {
    // The name comes first because Typed quotes it in its error line.
    if (!Name(e, file, name)) return false;
    if (file == kCups)
        return ContentMembers::Typed(e, file, name,
                                     {{"ID", Kind::WholeNumber}, {"topWidth", Kind::Number}, {"bottomWidth", Kind::Number},
                                      {"height", Kind::Number}, {"wall", Kind::Number}, {"stem", Kind::Number},
                                      {"sprite", Kind::Text}, {"button", Kind::Text}});
    if (file == kToppings)
        return ContentMembers::Typed(e, file, name,
                                     {{"size", Kind::Number}, {"density", Kind::Number}, {"shape", Kind::Text},
                                      {"sprite", Kind::Text}});
    // Whatever is neither the cup nor the topping catalogue is checked as a straw, so a new
    // catalogue needs its own branch above.
    return ContentMembers::Typed(e, file, name, {{"sprite", Kind::Text}});
}

std::shared_ptr<engine::Sprite> SpriteOf(const nlohmann::json& e) {
    if (!e.contains("sprite") || !e["sprite"].is_string()) return nullptr;
    return engine::Resources::LoadSprite(e["sprite"].get<std::string>(), ContentLibrary::kPixelsPerUnit);
}


} // namespace

void ContentLibrary::NameLayers() {
    // A name that is already set is kept, which makes repeated calls harmless.
    if (engine::LayerMask::LayerToName(kCupLayer).empty()) engine::LayerMask::SetLayerName(kCupLayer, "Cup");
    if (engine::LayerMask::LayerToName(kTopingLayer).empty()) engine::LayerMask::SetLayerName(kTopingLayer, "Toping");
}

// Each entry is checked and its numbers are read here, once; the builder captures the results by
// value. An unusable entry registers nothing, and the remaining entries go on.
void ContentLibrary::RegisterTemplates() {
    NameLayers();
    for (const auto& e : Entries(kCups)) {
        std::string name;
        if (!Usable(e, kCups, name)) continue;
        const float top = Number(e, "topWidth", 5.0f, 1.0f, 20.0f, kCups);
        const float bottom = Number(e, "bottomWidth", 4.0f, 1.0f, 20.0f, kCups);
        const float height = Number(e, "height", 8.0f, 1.0f, 20.0f, kCups);
        const float wall = Number(e, "wall", 0.3f, 0.05f, 2.0f, kCups);
        const float stem = Number(e, "stem", 0.0f, 0.0f, 5.0f, kCups);
        nlohmann::json entry = e;
        // The cup's origin is the middle of its floor; its first child is the drawn glass.
        engine::Resources::RegisterTemplate("Cups/" + name, [=](engine::GameObject& root) {
            root.name = name;
            root.layer = kCupLayer;
            // The outer width is the top plus both walls. With the defaults that is 5 + 0.6 = 5.6,
            // so the scale is 6.2 / 5.6, about 1.107, and the height of 8 comes out near 8.86.
            // Everything below can stay in authored units, since the root's scale covers its
            // children and colliders.
            root.transform().SetLocalScale(glm::vec3(kCupBodyWidth / (top + 2.0f * wall)));
            // For height 8 and stem 2 the centre lies at 3, so a picture 10 units high reaches
            // from -2 to 8 and the floor stays at 0.
            auto* glass = root.scene()->CreateGameObject("Glass", &root.transform());
            // A stem or foot drawn under the floor makes the picture taller at the bottom only:
            // its centre goes down by half of it, so the bowl and its floor stay where the
            // colliders and the gauges have them.
            glass->transform().SetLocalPosition({0.0f, (height - stem) / 2.0f, 0.0f});
            auto* sr = glass->AddComponent<engine::SpriteRenderer>();
            sr->sprite = SpriteOf(entry);
            // Behind the liquid (sorting order 0): the glass's tinted inside would wash the
            // drink's colour out if it were drawn over it; its walls stay outside the drink.
            sr->sortingOrder = -1;
            // Optional pictures of the glass's size: art printed behind the drink ("back") goes
            // under the liquid and the glass; the outline and shine ("front") over the drink,
            // whose particles reach into the walls' line.
            struct Layer {
                const char* key;
                const char* object;
                int order;
            };
            for (const Layer& l : {Layer{"back", "Back", kBackOrder}, Layer{"front", "Front", kFrontOrder}}) {
                // Usable does not check these two members, so a wrong type is caught here and
                // costs only the layer, not the cup.
                if (!entry.contains(l.key) || !entry[l.key].is_string()) continue;
                auto* layer = root.scene()->CreateGameObject(l.object, &root.transform());
                layer->transform().SetLocalPosition({0.0f, height / 2.0f, 0.0f});
                auto* lr = layer->AddComponent<engine::SpriteRenderer>();
                lr->sprite = engine::Resources::LoadSprite(entry[l.key].get<std::string>(), kPixelsPerUnit);
                lr->sortingOrder = l.order;
            }
            // Walls and floor as convex pieces: they hold the liquid's particles as well as
            // the toppings. Each wall's top is a ridge, not a ledge: a drop landing on the rim
            // runs off inside or out instead of resting there.
            const float t = wall;
            // Each call adds one more collider to the root, so the cup is held together by three
            // separate pieces.
            auto piece = [&](std::vector<glm::vec2> points) {
                root.AddComponent<engine::PolygonCollider2D>()->points = std::move(points);
            };
            // The left wall, from its outer foot counterclockwise. With bottom 4, top 5, wall 0.3
            // and height 8 the points are (-2.3, 0), (-2, 0), (-2.5, 7.85), (-2.65, 8) and (-2.8,
            // 7.85): the inner side leans outwards and the tip sits over the middle of the wall.
            piece({{-bottom / 2 - t, 0.0f},
                   {-bottom / 2, 0.0f},
                   {-top / 2, height - t / 2},
                   {-top / 2 - t / 2, height},
                   {-top / 2 - t, height - t / 2}});
            // The mirror image of the left wall. It starts at the inner foot so that its points
            // run counterclockwise as well.
            piece({{bottom / 2, 0.0f},
                   {bottom / 2 + t, 0.0f},
                   {top / 2 + t, height - t / 2},
                   {top / 2 + t / 2, height},
                   {top / 2, height - t / 2}});
            // The floor's upper side is at y = 0, the cup's origin. It reaches under both walls,
            // from -2.3 to 2.3 with the numbers above, so no gap opens at the corners.
            piece({{-bottom / 2 - t, -t}, {bottom / 2 + t, -t}, {bottom / 2 + t, 0.0f}, {-bottom / 2 - t, 0.0f}});
        });
    }
    for (const auto& e : Entries(kToppings)) {
        std::string name;
        if (!Usable(e, kToppings, name)) continue;
        const float size = Number(e, "size", 0.5f, 0.1f, 3.0f, kToppings);
        const float density = Number(e, "density", 1.0f, 0.05f, 20.0f, kToppings);
        const std::string shape = e.value("shape", std::string("circle"));
        // Only reported here: the text stays as it is, and the last branch of the builder makes
        // the circle.
        if (shape != "circle" && shape != "box" && shape != "polygon")
            Bad(kToppings, "shape \"" + shape + "\" of " + name + " is not circle, box or polygon; circle used");
        nlohmann::json entry = e;
        engine::Resources::RegisterTemplate("Toppings/" + name, [=](engine::GameObject& root) {
            root.name = name;
            root.layer = kTopingLayer;
            root.AddComponent<engine::SpriteRenderer>()->sprite = SpriteOf(entry);
            root.GetComponent<engine::SpriteRenderer>()->sortingOrder = 1;
            auto* body = root.AddComponent<engine::Rigidbody2D>();
            body->useAutoMass = true;
            engine::Collider2D* collider = nullptr;
            // One number serves each shape differently: as the box's size, as the circle's radius
            // and, times 0.9, as the distance of the hexagon's corners from the centre. Changing a
            // topping's shape therefore changes its extent as well.
            if (shape == "box") {
                auto* box = root.AddComponent<engine::BoxCollider2D>();
                box->size = {size, size};
                collider = box;
            } else if (shape == "polygon") {
                auto* poly = root.AddComponent<engine::PolygonCollider2D>();
                // The corners are appended below, so points the collider may already have must go
                // first.
                poly->points.clear();
                for (int i = 0; i < 6; ++i) {
                    // Six corners, 60 degrees apart. With size 0.5 they lie 0.45 from the centre,
                    // the first at (0.45, 0) and the second near (0.225, 0.39).
                    const float a = static_cast<float>(i) * 3.14159265f / 3.0f;
                    poly->points.emplace_back(std::cos(a) * size * 0.9f, std::sin(a) * size * 0.9f);
                }
                collider = poly;
            } else {
                auto* circle = root.AddComponent<engine::CircleCollider2D>();
                circle->radius = size;
                collider = circle;
            }
            // One of the branches has always set the pointer, since the last one takes every
            // remaining shape.
            collider->density = density;
        });
    }
    for (const auto& e : Entries(kStraws)) {
        std::string name;
        if (!Usable(e, kStraws, name)) continue;
        nlohmann::json entry = e;
        engine::Resources::RegisterTemplate("Straws/" + name, [=](engine::GameObject& root) {
            root.name = name;
            auto* sr = root.AddComponent<engine::SpriteRenderer>();
            sr->sprite = SpriteOf(entry);
            // Over a cup's front picture, which has order 2. A straw gets no collider or body
            // here, only its picture.
            sr->sortingOrder = 3;
        });
    }
}

// Gives the usable cups in file order. A cup needs an ID of its own here, although
// RegisterTemplates registers its template without one.
std::vector<CupEntry> ContentLibrary::LoadCups() {
    std::vector<CupEntry> out;
    std::set<int> ids;
    for (const auto& e : Entries(kCups)) {
        std::string name;
        if (!Usable(e, kCups, name)) continue;
        // Typed has already refused an ID of the wrong type, so only a missing one is left to
        // catch.
        if (!e.contains("ID")) {
            Bad(kCups, "cup " + name + " has no whole-number \"ID\", skipped");
            continue;
        }
        CupEntry c;
        c.ID = *ContentMembers::WholeNumber(e["ID"]);
        // The set remembers the ID at once, so the first cup in the file keeps it, even if its
        // template is then not found.
        if (!ids.insert(c.ID).second) {
            Bad(kCups, "cup " + name + " repeats ID " + std::to_string(c.ID) + ", skipped");
            continue;
        }
        c.name = name;
        c.cupTemplate = engine::Resources::LoadTemplate("Cups/" + name);
        if (e.contains("button"))
            c.button = engine::Resources::LoadSprite(e["button"].get<std::string>(), kPixelsPerUnit);
        // A cup without a template is left out, so callers never get an entry with a null
        // cupTemplate.
        if (c.cupTemplate) out.push_back(std::move(c));
    }
    return out;
}

// The position in the result is the topping's ID, and a skipped entry takes no place: if the
// second of three is unusable, the third gets index 1. Reordering the catalogue renumbers the
// toppings.
std::vector<engine::GameObject*> ContentLibrary::LoadToppings() {
    std::vector<engine::GameObject*> out;
    for (const auto& e : Entries(kToppings)) {
        std::string name;
        if (!Usable(e, kToppings, name)) continue;
        if (auto* t = engine::Resources::LoadTemplate("Toppings/" + name)) out.push_back(t);
    }
    return out;
}

// Works as LoadToppings does, so a skipped straw moves the later ones up too.
std::vector<engine::GameObject*> ContentLibrary::LoadStraws() {
    std::vector<engine::GameObject*> out;
    for (const auto& e : Entries(kStraws)) {
        std::string name;
        if (!Usable(e, kStraws, name)) continue;
        if (auto* t = engine::Resources::LoadTemplate("Straws/" + name)) out.push_back(t);
    }
    return out;
}

// Reads each listed file on its own, so a bad one costs only its level. Cups are resolved by
// template name, so the templates must be registered by then.
std::vector<std::shared_ptr<LevelData>> ContentLibrary::LoadLevels(const std::string& folder) {
    std::vector<std::shared_ptr<LevelData>> out;
    std::set<int> ids;
    for (const auto& path : engine::Resources::List(folder, {".json"})) {
        auto j = engine::Resources::LoadJson(path);
        if (!j) continue;
        auto d = LevelData::FromJson(*j, path);
        if (!d) continue;
        // Checked in the order the files are listed, before sorting, so the first file listed with
        // an ID wins.
        if (!ids.insert(d->ID).second) {
            ZOLT::Debug::LogError("level " + path + ": ID " + std::to_string(d->ID) + " is already used, level skipped");
            continue;
        }
        if (!d->previewPath.empty()) d->PreviewImage = engine::Resources::LoadSprite(d->previewPath, kPixelsPerUnit);
        if (!d->cupPath.empty()) {
            // Asking first lets the error line name the level. The level itself is kept, without a
            // cup.
            if (engine::Resources::HasTemplate(d->cupPath)) d->Cup = engine::Resources::LoadTemplate(d->cupPath);
            else ZOLT::Debug::LogError("level " + path + ": unknown cup template \"" + d->cupPath + "\", no cup placed");
        }
        // Moves the level out of d, so everything that reads d has to come before this.
        out.push_back(std::make_shared<LevelData>(std::move(*d)));
    }
    // The IDs are unique by now, so the order is fully determined and does not depend on the file
    // names.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->ID < b->ID; });
    return out;
}

} // namespace game
