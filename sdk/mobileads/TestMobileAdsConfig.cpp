#include "sdk/mobileads/TestMobileAdsConfig.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <cstring>

namespace sdk {

namespace {

void Warn(const std::string& key, const char* expected) {
    engine::Log::Warning(fmt::format("[mobileads] services file: \"mobileads.{}\" must be {}; default kept", key, expected));
}

template <class T>
void Number(const nlohmann::json& j, const std::string& prefix, const char* key, T& out, double min, double max) {
    if (!j.contains(key)) return;
    const auto& v = j[key];
    if (!v.is_number() || v.get<double>() < min || v.get<double>() > max)
        return Warn(prefix + key, fmt::format("a number from {} to {}", min, max).c_str());
    out = static_cast<T>(v.get<double>());
}

void Text(const nlohmann::json& j, const std::string& prefix, const char* key, std::string& out) {
    if (!j.contains(key)) return;
    if (!j[key].is_string()) return Warn(prefix + key, "a string");
    out = j[key].get<std::string>();
}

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

const std::set<std::string> kAssets{"images", "icon", "adChoices", "headline", "body", "callToAction", "advertiser", "price", "store"};

} // namespace

TestMobileAdsConfig TestMobileAdsConfig::FromJson(const nlohmann::json& s) {
    TestMobileAdsConfig c;
    if (!s.is_object()) return c;
    Number(s, "", "seed", c.seed, 0, 4294967295.0);
    Number(s, "", "initLatencyMs", c.initLatencyMs, 0, 1e9);
    Number(s, "", "clickAwayMs", c.clickAwayMs, 0, 1e9);
    if (s.contains("deliverOnWorker")) {
        if (s["deliverOnWorker"].is_boolean()) c.deliverOnWorker = s["deliverOnWorker"].get<bool>();
        else Warn("deliverOnWorker", "true or false");
    }
    if (s.contains("banner") && s["banner"].is_object()) {
        const auto& b = s["banner"];
        Number(b, "banner.", "latencyMs", c.bannerLatencyMs, 0, 1e9);
        Number(b, "banner.", "fillRate", c.bannerFillRate, 0, 1);
        Number(b, "banner.", "errorCode", c.bannerErrorCode, 0, 1000);
        Number(b, "banner.", "valueMicros", c.bannerValueMicros, 0, 1e12);
        Number(b, "banner.", "collapseAfterMs", c.collapseAfterMs, 0, 1e9);
        Text(b, "banner.", "adapter", c.bannerAdapter);
    }
    if (s.contains("native") && s["native"].is_object()) {
        const auto& n = s["native"];
        Number(n, "native.", "latencyMs", c.nativeLatencyMs, 0, 1e9);
        Number(n, "native.", "fillRate", c.nativeFillRate, 0, 1);
        Number(n, "native.", "errorCode", c.nativeErrorCode, 0, 1000);
        Text(n, "native.", "errorMessage", c.nativeErrorMessage);
        if (n.contains("refuse")) {
            if (!n["refuse"].is_array()) Warn("native.refuse", "a list of asset names");
            else
                for (auto& a : n["refuse"]) {
                    if (a.is_string() && kAssets.count(a.get<std::string>())) c.refuse.insert(a.get<std::string>());
                    else Warn("native.refuse", "a list of asset names (images, icon, adChoices, headline, body, callToAction, advertiser, price, store)");
                }
        }
        if (n.contains("ads")) {
            if (!n["ads"].is_array() || n["ads"].empty()) {
                Warn("native.ads", "a non-empty list of ads");
            } else {
                std::vector<NativeAdSpec> ads;
                for (auto& a : n["ads"]) {
                    NativeAdSpec spec;
                    if (!a.is_object()) {
                        Warn("native.ads", "a list of objects");
                        continue;
                    }
                    Text(a, "native.ads.", "headline", spec.headline);
                    Text(a, "native.ads.", "body", spec.body);
                    Text(a, "native.ads.", "callToAction", spec.callToAction);
                    Text(a, "native.ads.", "advertiser", spec.advertiser);
                    Text(a, "native.ads.", "price", spec.price);
                    Text(a, "native.ads.", "store", spec.store);
                    if (a.contains("icon") && !Size(a["icon"], spec.iconWidth, spec.iconHeight))
                        Warn("native.ads.icon", "null or [width, height] from 1 to 4096");
                    if (a.contains("adChoices") && !Size(a["adChoices"], spec.adChoicesWidth, spec.adChoicesHeight))
                        Warn("native.ads.adChoices", "null or [width, height] from 1 to 4096");
                    if (a.contains("images")) {
                        std::vector<std::pair<int, int>> imgs;
                        bool ok = a["images"].is_array();
                        if (ok)
                            for (auto& i : a["images"]) {
                                int w = 0, h = 0;
                                if (i.is_null() || !Size(i, w, h)) {
                                    ok = false;
                                    break;
                                }
                                imgs.emplace_back(w, h);
                            }
                        if (ok) spec.images = imgs;
                        else Warn("native.ads.images", "a list of [width, height] from 1 to 4096");
                    }
                    ads.push_back(spec);
                }
                if (!ads.empty()) c.nativeAds = ads;
            }
        }
    }
    return c;
}

NativeImagePtr MakeTestImage(int width, int height, unsigned seed) {
    if (width <= 0 || height <= 0) return nullptr;
    auto img = std::make_shared<NativeImage>();
    img->width = width;
    img->height = height;
    img->rgba.resize(static_cast<size_t>(width) * height * 4);
    const uint8_t a[3] = {static_cast<uint8_t>(60 + seed * 37 % 150), 140, 220};
    const uint8_t b[3] = {250, static_cast<uint8_t>(200 - seed * 53 % 120), 90};
    // Diagonal stripes 24 pixels wide repeat every 48 rows: those rows are painted, the rest
    // copied (an ad picture is megabytes, made while a frame waits).
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        uint8_t* line = &img->rgba[static_cast<size_t>(y) * row];
        if (y >= 48) {
            std::memcpy(line, line - 48 * row, row);
            continue;
        }
        for (int x = 0; x < width; ++x) {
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
