#pragma once
namespace sdk {

/// Where the mediation SDK places a banner or MREC on the screen.
enum class MaxBannerPosition { TopLeft, TopCenter, TopRight, Centered, CenterLeft, CenterRight, BottomLeft, BottomCenter, BottomRight };

const char* MaxBannerPositionName(MaxBannerPosition p);

} // namespace sdk
