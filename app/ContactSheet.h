#pragma once
// One picture of many frames of a run, each labelled: what the attract run leaves behind.
#include "engine/render/PixelBuffer.h"

#include <string>
#include <vector>

namespace engine {
class TextRasterizer;
}

namespace app {

/// Frames shrunk to thumbnails in rows of `columns`, each with its label beneath, under a title,
/// on a dark background. The frames may differ in size; each is shrunk by averaging to
/// `thumbWidth` pixels across, keeping its shape.
class ContactSheet {
public:
    struct Frame {
        std::string label;
        engine::PixelBuffer pixels;
    };

    explicit ContactSheet(std::string title, int columns = 4, int thumbWidth = 180);

    void Add(std::string label, engine::PixelBuffer pixels);
    const std::vector<Frame>& Frames() const { return frames_; }
    /// The sheet; the labels are set with `text` (the renderer's fonts). Empty without frames.
    engine::PixelBuffer Compose(engine::TextRasterizer& text) const;

    /// `source` shrunk (or stretched) to width × height, each pixel the mean of the pixels it
    /// covers.
    static engine::PixelBuffer Shrink(const engine::PixelBuffer& source, int width, int height);

private:
    std::string title_;
    int columns_;
    int thumbWidth_;
    std::vector<Frame> frames_;
};

} // namespace app
