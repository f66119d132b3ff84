#pragma once
// Turns liquid particles into a picture: a smooth field summed on a coarse grid, interpolated
// per pixel, thresholded with anti-aliased edges, filled with the particles' colours blended per
// pixel and outlined in their blended stroke colours.
#include "engine/render/PixelBuffer.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

/// One particle as the rasteriser sees it: world position, fill and outline colour (0..1), and
/// its velocity (world units per second; only a rasteriser with `motionStretch` uses it).
struct MetaballParticle {
    glm::vec2 position;
    glm::vec4 fill;
    glm::vec4 stroke;
    glm::vec2 velocity{0.0f};
};

/// The part of a picture that holds liquid, in pixels: columns x0..x1-1 and rows y0..y1-1 from
/// the top; everything outside it is transparent. Empty when x0 >= x1 or y0 >= y1.
struct MetaballBounds {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

/// Rasterises into a plain RGBA PixelBuffer (transparent where there is no liquid), so it serves
/// the renderer, tests and the benchmark alike. The field is summed at every `gridStep`-th pixel
/// and interpolated in between, the colour too, so mixed colours blend per pixel; the edges are
/// ramps about one pixel wide. Cells wholly outside the liquid are skipped and cells wholly
/// inside are filled by a fixed-point colour interpolation. Keeps its grid between frames: after the first frame of a size nothing is
/// allocated. Only the part of the grid and of the picture the liquid reaches is worked on, in
/// bands of rows shared out over the worker pool (`threads`); every band adds the particles in
/// the same order, so the pixels are the same for any number of threads. Not thread-safe; one
/// per drawing surface.
class MetaballRasterizer {
public:
    /// Radius of one particle's influence, in world units; the visible blob of a lone particle
    /// is about half of it.
    float influenceRadius = 0.25f;
    /// Field value at the liquid's surface (a lone particle's centre has 1).
    float threshold = 0.5f;
    /// Width of the outline, in field units below the threshold (0: no outline).
    float strokeBand = 0.22f;
    /// Pixels between field samples (1..16).
    int gridStep = 4;
    /// Seconds of motion each particle's blob is drawn stretched over, along its velocity (0:
    /// round blobs). A falling stream, whose particles draw apart as they speed up, then reads
    /// as one smooth jet instead of a string of beads; a drink at rest is not changed.
    float motionStretch = 0.0f;
    /// Longest stretch, in influence radii (a blob is at most this much longer than it is wide).
    float maxStretch = 3.0f;
    /// World distance over which neighbouring colours are averaged on top of the blobs' own
    /// overlap (0: none). Particles of two colours stirred together then show their mix instead
    /// of each blob's own colour, and layers meet in a soft band rather than a ragged seam.
    float colourBlend = 0.0f;
    /// Threads that draw, the caller included (WorkerPool::Shared() gives the others).
    int threads = 1;

    /// Makes the field grid for pictures of width x height now, the allocation the first
    /// Rasterize of that size would otherwise make.
    void Reserve(int width, int height);
    /// The same grid made a piece at a time: at most `mostBytes` of it per call (allocated and
    /// written once), so no one frame pays for all of it. True once the grid is whole; until
    /// then Rasterize would make it at once.
    bool Reserve(int width, int height, size_t mostBytes);
    /// Draws `count` particles seen through the world rectangle (left, bottom, width, height)
    /// into `out`, which is cleared first. Particles whose position is not finite are skipped.
    /// An empty buffer or an empty view draws nothing. With `bounds`, only what it names is
    /// cleared — the caller vouches that the rest of `out` is transparent (the bounds this
    /// call gave for the same buffer last time) — and it comes back as the part now drawn.
    void Rasterize(PixelBuffer& out, const MetaballParticle* particles, int count, glm::vec2 viewMin,
                   glm::vec2 viewSize, MetaballBounds* bounds = nullptr);

private:
    void BlendColours(float nodeX, float nodeY, int i0, int i1, int j0, int j1);
    // Grid nodes i0..i1 by j0..j1 (inclusive); empty when i0 > i1.
    struct Nodes {
        int i0 = 1, i1 = 0, j0 = 1, j1 = 0;
        bool Empty() const { return i0 > i1 || j0 > j1; }
        void Add(int a0, int a1, int b0, int b1) {
            if (a0 > a1 || b0 > b1) return;
            if (Empty()) {
                *this = {a0, a1, b0, b1};
                return;
            }
            i0 = a0 < i0 ? a0 : i0;
            i1 = a1 > i1 ? a1 : i1;
            j0 = b0 < j0 ? b0 : j0;
            j1 = b1 > j1 ? b1 : j1;
        }
    };
    // A particle on the grid: its node position and the nodes its influence reaches.
    struct Reach {
        float gx, gy;
        float a, b, c;   // the blob's ellipse: weight (1 - (a dx^2 + b dx dy + c dy^2))^2
        bool round;      // a = c = 1/R^2, b = 0
        int i0, i1, j0, j1;
        int index;
    };

    int gw_ = 0, gh_ = 0;
    int growW_ = 0, growH_ = 0;  // the grid a piecewise Reserve is making
    Nodes used_;  // the nodes that may hold a value; all others are zero
    std::vector<Reach> reach_;
    // Per grid node: field, fill colour * field, stroke colour * field (premultiplied by weight).
    std::vector<float> field_;
    std::vector<glm::vec4> fill_, stroke_;
    std::vector<glm::vec4> lineFill_;   // one row or column, for BlendColours
    std::vector<float> weight_, lineField_;   // blended weights; one line of them
    std::vector<int> rowLo_, rowHi_, colLo_, colHi_;   // nodes reached in each row and column
};

} // namespace engine
