/*
 * Reads the test network's settings from JSON and paints its pictures. FromJson starts from the
 * defaults and lets each reader replace what the section supplies. The readers for sizes, image
 * lists, refused assets and ads warn about input they reject and go on, so a bad entry does not
 * stop the rest. MakeTestImage turns the sizes into pixels, with a null image standing for an
 * absent asset.
 */
#include "sdk/mobileads/TestMobileAdsConfig.h"

#include "sdk/common/ServicesConfig.h"

#include <cstring>

namespace sdk {

namespace {

// Null means no image and gives 0 by 0. [128, 128] is accepted, while [0, 50] or a list of three
// fails and leaves w and h untouched. The limit of 4096 keeps one RGBA picture to 64 MiB.
bool Size(const nlohmann::json& v, int& w, int& h) {
    if (v.is_null()) {
        w = h = 0;
        return true;
    }
    if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer()) return false;
    int a = v[0].get<int>(), b = v[1].get<int>();
    if (a < 1 || b < 1 || a > 4096 || b > 4096) return false;
    w = a;
    h = b;
    return true;
}

// A missing key or a rejected value leaves the size the spec already has.
void ReadSize(const nlohmann::json& ad, const std::string& where, const char* key, int& w, int& h) {
    if (const nlohmann::json* v = FindMember(ad, where, key); v && !Size(*v, w, h))
        WarnMember(where, key, "null or [width, height] from 1 to 4096");
}

// All or nothing: one bad entry in the list keeps the previous images. An empty list is valid and
// gives an ad without images.
void ReadImages(const nlohmann::json& ad, const std::string& where, std::vector<std::pair<int, int>>& out) {
    const nlohmann::json* list = FindMember(ad, where, "images");
    if (!list) return;
    std::vector<std::pair<int, int>> imgs;
    bool ok = list->is_array();
    if (ok)
        for (const auto& i : *list) {
            int w = 0, h = 0;
            // Size would accept null as 0 by 0, which has no meaning inside a list, so it is
            // refused first.
            if (i.is_null() || !Size(i, w, h)) {
                ok = false;
                break;
            }
            imgs.emplace_back(w, h);
        }
    if (ok) out = imgs;
    else WarnMember(where, "images", "a list of [width, height] from 1 to 4096");
}

// These names are matched exactly against the asset names used at registration. The spelling
// differs from the ad's own keys: callToAction here, call_to_action there.
const std::set<std::string> kAssets{"images", "icon", "adChoices", "headline", "body", "callToAction", "advertiser", "price", "store"};

void ReadRefused(const nlohmann::json& native, const std::string& where, std::set<std::string>& out) {
    const nlohmann::json* list = FindMember(native, where, "refuse");
    if (!list) return;
    if (!list->is_array()) return WarnMember(where, "refuse", "a list of asset names");
    // Entries are judged one by one: an unknown name is warned about and skipped, and the valid
    // ones still count.
    for (const auto& a : *list) {
        if (a.is_string() && kAssets.count(a.get<std::string>())) out.insert(a.get<std::string>());
        else WarnMember(where, "refuse", "a list of asset names (images, icon, adChoices, headline, body, callToAction, advertiser, price, store)");
    }
}

void ReadNativeAds(const nlohmann::json& native, const std::string& where, std::vector<TestMobileAdsConfig::NativeAdSpec>& out) {
    const nlohmann::json* list = FindMember(native, where, "ads");
    if (!list) return;
    if (!list->is_array() || list->empty()) return WarnMember(where, "ads", "a non-empty list of ads");
    const std::string at = where + ".ads";
    std::vector<TestMobileAdsConfig::NativeAdSpec> ads;
    for (const auto& a : *list) {
        if (!a.is_object()) {
            WarnMember(where, "ads", "a list of objects");
            continue;
        }
        // Each ad starts from the default spec, so one that gives only a headline keeps the
        // default body, icon and 1200 by 627 image. An asset has to be emptied explicitly to be
        // absent.
        TestMobileAdsConfig::NativeAdSpec spec;
        ReadInto(a, at, "headline", spec.headline);
        ReadInto(a, at, "body", spec.body);
        ReadInto(a, at, "call_to_action", spec.callToAction);
        ReadInto(a, at, "advertiser", spec.advertiser);
        ReadInto(a, at, "price", spec.price);
        ReadInto(a, at, "store", spec.store);
        ReadSize(a, at, "icon", spec.iconWidth, spec.iconHeight);
        ReadSize(a, at, "ad_choices", spec.adChoicesWidth, spec.adChoicesHeight);
        ReadImages(a, at, spec.images);
        ads.push_back(spec);
    }
    // If no entry was usable the earlier list stays. It must never become empty, since
    // TestAdLoader::LoadAd takes the turn modulo its size.
    if (!ads.empty()) out = ads;
}

/// What banner and native loads share: how long they take, how often they fill, the failure code.
void ReadLoads(const nlohmann::json& s, const std::string& where, long long& latencyMs, double& fillRate, int& errorCode) {
    ReadInto(s, where, "latency_ms", latencyMs, 0, 1e9);
    ReadInto(s, where, "fill_rate", fillRate, 0, 1);
    ReadInto(s, where, "error_code", errorCode, 0, 1000);
}

} // namespace

TestMobileAdsConfig TestMobileAdsConfig::FromJson(const nlohmann::json& s) {
    TestMobileAdsConfig c;
    if (!s.is_object()) return c;
    const std::string n = "mobileads";
    // The upper bound is the largest 32-bit unsigned value.
    ReadInto(s, n, "seed", c.seed, 0, 4294967295.0);
    ReadInto(s, n, "init_latency_ms", c.initLatencyMs, 0, 1e9);
    ReadInto(s, n, "click_away_ms", c.clickAwayMs, 0, 1e9);
    ReadInto(s, n, "deliver_on_worker", c.deliverOnWorker);
    const nlohmann::json b = ReadObject(s, n, "banner");
    const std::string bn = n + ".banner";
    ReadLoads(b, bn, c.bannerLatencyMs, c.bannerFillRate, c.bannerErrorCode);
    ReadInto(b, bn, "value_micros", c.bannerValueMicros, 0, 1e12);
    ReadInto(b, bn, "collapse_after_ms", c.collapseAfterMs, 0, 1e9);
    ReadInto(b, bn, "adapter", c.bannerAdapter);
    const nlohmann::json native = ReadObject(s, n, "native");
    const std::string nn = n + ".native";
    ReadLoads(native, nn, c.nativeLatencyMs, c.nativeFillRate, c.nativeErrorCode);
    ReadInto(native, nn, "error_message", c.nativeErrorMessage);
    ReadRefused(native, nn, c.refuse);
    ReadNativeAds(native, nn, c.nativeAds);
    return c;
}

NativeImagePtr MakeTestImage(int width, int height, unsigned seed) {
    if (width <= 0 || height <= 0) return nullptr;
    auto img = std::make_shared<NativeImage>();
    img->width = width;
    img->height = height;
    // The cast comes first so that the product is computed in size_t. A 1200 by 627 picture takes
    // 3,009,600 bytes.
    img->rgba.resize(static_cast<size_t>(width) * height * 4);
    // The seed shifts one channel of each colour: red here stays within 60 to 209, green below
    // within 81 to 200. Seed 1 gives 97 and 147.
    const uint8_t a[3] = {static_cast<uint8_t>(60 + seed * 37 % 150), 140, 220};
    const uint8_t b[3] = {250, static_cast<uint8_t>(200 - seed * 53 % 120), 90};
    // Diagonal stripes 24 pixels wide repeat every 48 rows: those rows are painted, the rest
    // copied (an ad picture is megabytes, made while a frame waits).
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        uint8_t* line = &img->rgba[static_cast<size_t>(y) * row];
        // Going down 48 rows adds 2 to (x + y) / 24 and leaves its parity unchanged, so the row 48
        // above is identical. It is already filled, as rows are made from the top.
        if (y >= 48) {
            std::memcpy(line, line - 48 * row, row);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            // At the top left the quotient is 0 and picks b; 24 pixels to the right it is 1 and
            // picks a.
            const uint8_t* c = ((x + y) / 24) % 2 ? a : b;
            uint8_t* p = line + static_cast<size_t>(x) * 4;
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    }
    return img;
}

} // namespace sdk
