/*
 * Turns the JSON text of a rig into bone, attachment and animation tables, and samples the key
 * lists stored in them. Load reads the text and hands it to Parse, which fills the bones first
 * because attachments and timelines refer to them by index. The field helpers throw Malformed with
 * the place of the fault; Parse catches it, logs it and swaps the half-built data for a new one,
 * so callers get a whole rig or an empty one. Sorting happens once during parsing, and SampleKeys
 * relies on that order for its binary search.
 */
#include "engine/skeletal/SkeletonData.h"

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/ReadWholeFile.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace engine {

namespace {

using nlohmann::json;

/// A fault in the file; the message says where.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A missing key gives the fallback, but a key that is present with another type, null included, is
// a fault.
float Number(const json& obj, const char* key, float fallback, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_number()) throw Malformed(fmt::format("{}: \"{}\" must be a number", where, key));
    float v = it->get<float>();
    // Checked after the conversion because a valid JSON number such as 1e39 is too large for a
    // float and turns into infinity.
    if (!std::isfinite(v)) throw Malformed(fmt::format("{}: \"{}\" is not a finite number", where, key));
    return v;
}

// `required` rejects an absent key, not an empty text. For an optional key, absent and empty both
// come back as "", so callers treat the two alike.
std::string Text(const json& obj, const char* key, const std::string& where, bool required) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        if (required) throw Malformed(fmt::format("{}: \"{}\" is missing", where, key));
        return {};
    }
    if (!it->is_string()) throw Malformed(fmt::format("{}: \"{}\" must be text", where, key));
    return it->get<std::string>();
}

// The result is a reference into `parent`, or to a static empty object when the key is absent, so
// it stays usable as long as the parsed document does and callers can loop over it without a null
// test.
const json& Object(const json& parent, const char* key, const std::string& where) {
    static const json empty = json::object();
    auto it = parent.find(key);
    if (it == parent.end()) return empty;
    if (!it->is_object()) throw Malformed(fmt::format("{}: \"{}\" must be an object", where, key));
    return *it;
}

const json& Array(const json& parent, const char* key, const std::string& where) {
    static const json empty = json::array();
    auto it = parent.find(key);
    if (it == parent.end()) return empty;
    if (!it->is_array()) throw Malformed(fmt::format("{}: \"{}\" must be an array", where, key));
    return *it;
}

// Hold keys come back as Linear with `stepped` set; SampleKeys tests the flag before it looks at
// the curve. Apart from the lower-case "linear" and "stepped", names must match EaseName exactly,
// case included.
Ease CurveOf(const json& key, const std::string& where, bool& stepped) {
    stepped = false;
    std::string curve = Text(key, "curve", where, false);
    if (curve.empty() || curve == "linear" || curve == "Linear") return Ease::Linear;
    if (curve == "stepped") {
        stepped = true;
        return Ease::Linear;
    }
    // The loop bound takes InOutBack as the last enumerator and the values as contiguous. A curve
    // added after it in Ease would be rejected here as unknown until the bound moves.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBack); ++i)
        if (curve == EaseName(static_cast<Ease>(i))) return static_cast<Ease>(i);
    throw Malformed(fmt::format("{}: unknown curve \"{}\"", where, curve));
}

// Reads one kind of timeline into a list sorted by time. `fallback` is the value that leaves the
// setup pose unchanged, so a partly written key stays neutral in the rest: a scale key with just
// "x": 2 becomes (2, 1), a translate key with just "x": 2 becomes (2, 0).
std::vector<BoneKey> Keys(const json& timeline, const char* kind, const std::string& where, bool angle,
                          glm::vec2 fallback) {
    std::vector<BoneKey> keys;
    const json& arr = Array(timeline, kind, where);
    for (size_t i = 0; i < arr.size(); ++i) {
        const std::string at = fmt::format("{} {} key {}", where, kind, i);
        if (!arr[i].is_object()) throw Malformed(at + ": must be an object");
        BoneKey k;
        k.time = Number(arr[i], "time", 0, at);
        if (k.time < 0) throw Malformed(at + ": \"time\" must not be negative");
        if (angle) k.value = {Number(arr[i], "angle", fallback.x, at), 0};
        else k.value = {Number(arr[i], "x", fallback.x, at), Number(arr[i], "y", fallback.y, at)};
        k.curve = CurveOf(arr[i], at, k.stepped);
        keys.push_back(k);
    }
    // Stable, so keys at the same time keep their file order. With keys at 0, 1, 1 and 2,
    // SampleKeys eases towards the first key at 1 and continues from the second once time reaches
    // 1, which gives an instant jump.
    std::stable_sort(keys.begin(), keys.end(), [](const BoneKey& a, const BoneKey& b) { return a.time < b.time; });
    return keys;
}

} // namespace

// `none` is what a timeline without keys answers, so the caller picks the neutral value. The keys
// must be sorted by time.
glm::vec2 SampleKeys(const std::vector<BoneKey>& keys, float time, glm::vec2 none) {
    if (keys.empty()) return none;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The two range checks above leave a time strictly between the first and last key, so the
    // search finds a key that is neither the first nor past the end, and both `next` and `next -
    // 1` can be read.
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const BoneKey& k) { return t < k.time; });
    const BoneKey& b = *next;
    const BoneKey& a = *(next - 1);
    if (a.stepped || b.time <= a.time) return a.value;
    // The curve of the earlier key shapes the whole span. With keys 10 at time 1 and 20 at time 3,
    // a linear sample at 1.5 has progress 0.25 and gives 12.5.
    float p = Evaluate(a.curve, (time - a.time) / (b.time - a.time));
    return a.value + (b.value - a.value) * p;
}

int SkeletonData::FindBone(const std::string& name) const {
    for (size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer leads into this object's own list, so it is valid while the SkeletonData is alive;
// whoever keeps it must keep the shared data too.
const AnimationData* SkeletonData::FindAnimation(const std::string& name) const {
    for (const auto& a : animations_)
        if (a.name == name) return &a;
    return nullptr;
}

std::shared_ptr<SkeletonData> SkeletonData::Load(const std::string& path) {
    auto text = ReadWholeFile(path);
    if (!text) {
        Log::Error(fmt::format("Skeleton '{}' cannot be read: no such file; the rig is empty", path));
        // The rig is named after the path so that it can still be identified although nothing was
        // parsed.
        auto empty = std::make_shared<SkeletonData>();
        empty->name_ = path;
        return empty;
    }
    return Parse(*text, path);
}

std::shared_ptr<SkeletonData> SkeletonData::Parse(const std::string& text, const std::string& source) {
    auto data = std::make_shared<SkeletonData>();
    try {
        std::string why;
        json doc = ParseJson(text, &why);
        if (doc.is_discarded()) throw Malformed("not valid JSON: " + why);
        if (!doc.is_object()) throw Malformed("the file must hold one JSON object");
        data->name_ = Text(doc, "skeleton", "top level", false);

        // Name to index in bones_, filled as the bones are read and then used to resolve
        // attachments and animation timelines.
        std::unordered_map<std::string, int> bones;
        const json& boneList = Array(doc, "bones", "top level");
        if (boneList.empty()) throw Malformed("\"bones\" must list at least the root bone");
        for (size_t i = 0; i < boneList.size(); ++i) {
            const json& b = boneList[i];
            std::string where = fmt::format("bone {}", i);
            if (!b.is_object()) throw Malformed(where + ": must be an object");
            BoneData bd;
            bd.name = Text(b, "name", where, true);
            where = fmt::format("bone \"{}\"", bd.name);
            if (bd.name.empty()) throw Malformed(fmt::format("bone {}: the name is empty", i));
            if (bones.count(bd.name)) throw Malformed(where + ": the name is used twice");
            std::string parent = Text(b, "parent", where, false);
            if (!parent.empty()) {
                // Just the bones already read are in the map, so a parent's index is below its
                // child's and one forward pass can place the whole rig. It also rules out cycles:
                // a bone naming itself fails, since it is added after this lookup.
                auto it = bones.find(parent);
                if (it == bones.end())
                    throw Malformed(fmt::format("{}: unknown parent bone \"{}\" (parents come first)", where, parent));
                bd.parent = it->second;
            } else if (i > 0) {
                // Together with the lookup above this leaves exactly one root, at index 0: the
                // first bone cannot name a parent because the map is still empty.
                throw Malformed(where + ": only the first bone may be without a parent");
            }
            bd.position = {Number(b, "x", 0, where), Number(b, "y", 0, where)};
            bd.rotation = Number(b, "rotation", 0, where);
            bd.scale = {Number(b, "scaleX", 1, where), Number(b, "scaleY", 1, where)};
            bd.length = Number(b, "length", 0, where);
            bones[bd.name] = static_cast<int>(data->bones_.size());
            data->bones_.push_back(bd);
        }

        const json& atts = Array(doc, "attachments", "top level");
        for (size_t i = 0; i < atts.size(); ++i) {
            const json& a = atts[i];
            std::string where = fmt::format("attachment {}", i);
            if (!a.is_object()) throw Malformed(where + ": must be an object");
            AttachmentData ad;
            ad.name = Text(a, "name", where, false);
            std::string bone = Text(a, "bone", where, true);
            auto it = bones.find(bone);
            if (it == bones.end()) throw Malformed(fmt::format("{}: unknown bone \"{}\"", where, bone));
            ad.bone = it->second;
            if (ad.name.empty()) ad.name = bone;
            ad.sprite = Text(a, "sprite", where, false);
            ad.size = {Number(a, "width", 1, where), Number(a, "height", 1, where)};
            ad.offset = {Number(a, "x", 0, where), Number(a, "y", 0, where)};
            ad.rotation = Number(a, "rotation", 0, where);
            // Without an "order" the list position is used, so a file that gives none draws in
            // list order. The value is cut to a whole number: 1.9 becomes 1.
            ad.order = static_cast<int>(Number(a, "order", static_cast<float>(i), where));
            const json& color = Array(a, "color", where);
            // An absent or empty list keeps the default white.
            if (!color.empty()) {
                if (color.size() != 4) throw Malformed(where + ": \"color\" must have four numbers");
                for (int c = 0; c < 4; ++c) {
                    if (!color[static_cast<size_t>(c)].is_number()) throw Malformed(where + ": \"color\" must have four numbers");
                    ad.color[c] = color[static_cast<size_t>(c)].get<float>();
                }
            }
            data->attachments_.push_back(ad);
        }
        // Equal orders keep their list position. Three attachments with no order, no order and
        // order 0 get 0, 1 and 0, and are drawn first, third, second.
        std::stable_sort(data->attachments_.begin(), data->attachments_.end(),
                         [](const AttachmentData& a, const AttachmentData& b) { return a.order < b.order; });

        const json& anims = Object(doc, "animations", "top level");
        for (auto it = anims.begin(); it != anims.end(); ++it) {
            AnimationData an;
            an.name = it.key();
            const std::string where = fmt::format("animation \"{}\"", an.name);
            if (!it->is_object()) throw Malformed(where + ": must be an object");
            float longest = 0;
            const json& timelines = Object(*it, "bones", where);
            for (auto t = timelines.begin(); t != timelines.end(); ++t) {
                const std::string at = fmt::format("{} bone \"{}\"", where, t.key());
                auto b = bones.find(t.key());
                if (b == bones.end()) throw Malformed(fmt::format("{}: unknown bone \"{}\"", where, t.key()));
                if (!t->is_object()) throw Malformed(at + ": must be an object");
                BoneTimeline tl;
                tl.bone = b->second;
                tl.rotate = Keys(*t, "rotate", at, true, {0, 0});
                tl.translate = Keys(*t, "translate", at, false, {0, 0});
                tl.scale = Keys(*t, "scale", at, false, {1, 1});
                // Keys has sorted each list, so its last key is the latest one.
                for (auto* keys : {&tl.rotate, &tl.translate, &tl.scale})
                    if (!keys->empty()) longest = std::max(longest, keys->back().time);
                an.timelines.push_back(std::move(tl));
            }
            const json& events = Array(*it, "events", where);
            for (size_t i = 0; i < events.size(); ++i) {
                const std::string at = fmt::format("{} event {}", where, i);
                if (!events[i].is_object()) throw Malformed(at + ": must be an object");
                EventKey ev;
                ev.name = Text(events[i], "name", at, true);
                ev.time = Number(events[i], "time", 0, at);
                if (ev.time < 0) throw Malformed(at + ": \"time\" must not be negative");
                ev.intValue = static_cast<int>(Number(events[i], "int", 0, at));
                ev.floatValue = Number(events[i], "float", 0, at);
                ev.stringValue = Text(events[i], "string", at, false);
                // Events count towards the length as well, so one placed after the last bone key
                // still lies inside the animation.
                longest = std::max(longest, ev.time);
                an.events.push_back(std::move(ev));
            }
            std::stable_sort(an.events.begin(), an.events.end(),
                             [](const EventKey& a, const EventKey& b) { return a.time < b.time; });
            // By default an animation ends at its last key or event. With a last key at 1.5 and an
            // event at 2, a "duration" of 3 holds the end for another second, while 1 is refused.
            // Since `longest` starts at 0, a negative duration is refused too.
            an.duration = Number(*it, "duration", longest, where);
            if (an.duration < longest)
                throw Malformed(fmt::format("{}: \"duration\" {} ends before its last key at {}", where, an.duration, longest));
            data->animations_.push_back(std::move(an));
        }
    } catch (const json::exception& e) {
        Log::Error(fmt::format("Skeleton '{}' is malformed ({}); the rig is empty", source, e.what()));
        // Bones or attachments read before the fault are dropped with the old object, so no
        // partial rig gets out.
        data = std::make_shared<SkeletonData>();
    } catch (const Malformed& e) {
        Log::Error(fmt::format("Skeleton '{}' is malformed ({}); the rig is empty", source, e.what()));
        data = std::make_shared<SkeletonData>();
    }
    // Runs after a failure as well, where the fresh object has no name yet.
    if (data->name_.empty()) data->name_ = source;
    return data;
}

} // namespace engine
