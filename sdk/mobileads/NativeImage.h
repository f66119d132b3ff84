#pragma once
#include "engine/render/PixelBuffer.h"

#include <memory>

namespace sdk {

/// An image of a native ad: real pixel size and RGBA pixels (row-major, bytes R, G, B, A per
/// pixel), as an engine picture so a texture can share it without a copy. Shared, never modified
/// after creation.
struct NativeImage : engine::PixelBuffer {
    using engine::PixelBuffer::PixelBuffer;
};

using NativeImagePtr = std::shared_ptr<const NativeImage>;

} // namespace sdk
