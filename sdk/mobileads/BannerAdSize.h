#pragma once
namespace sdk {

/// Size of a mobile-ads banner view in density-independent pixels.
struct BannerAdSize {
    int width = 320;
    int height = 50;
    static BannerAdSize Banner() { return {320, 50}; }
};

/// Where a banner view sits.
enum class BannerAdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

} // namespace sdk
