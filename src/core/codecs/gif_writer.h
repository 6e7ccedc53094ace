#pragma once
// GIF 89a files through giflib, written into memory: the single-frame encoder and the animation writer
// share it. Palettes are padded to a power of two, as the format requires.

#include <cstdint>
#include <vector>

#include "core/codecs/quantize.h"

struct GifFileType;

namespace lumetra::codecs {

struct GifControl {
    int delay = 0;     // hundredths of a second
    int disposal = 0;  // 0..3
    bool transparent = false;
    int transparent_index = 0;
};

class GifWriter {
public:
    GifWriter(int screen_width, int screen_height);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // The NETSCAPE2.0 looping extension; 0 repeats for ever. Goes before the first frame.
    void PutLoop(int count);
    // One frame at (left, top) with its own palette; control == nullptr writes no graphic-control block.
    void PutFrame(const IndexedImage& image, int left, int top, const GifControl* control);
    std::vector<uint8_t> Finish();

    int screen_width() const { return width_; }
    int screen_height() const { return height_; }

private:
    [[noreturn]] void Fail(const char* what);
    GifFileType* gif_ = nullptr;
    std::vector<uint8_t> out_;
    int width_, height_;
};

}  // namespace lumetra::codecs
