#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace sdk {

/// An image of a native ad: real pixel size and RGBA pixels (row-major, 0xAABBGGRR per pixel as
/// bytes R, G, B, A). Shared, never modified after creation.
struct NativeImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

using NativeImagePtr = std::shared_ptr<const NativeImage>;

} // namespace sdk
