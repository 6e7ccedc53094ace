#pragma once
// GIF files built frame by frame with giflib's encoder, so tests can place frames, choose disposal methods,
// transparency and delays exactly (an "optimised" animation whose later frames cover only what changes).

#include <gif_lib.h>

#include <cstdint>
#include <vector>

namespace lumetra::testing {

struct GifFrameSpec {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indexes;  // width × height
    bool graphic_control = true;
    int delay = 0;  // hundredths of a second
    int disposal = 0;
    int transparent_index = -1;  // -1: none
};

// Palette of eight colours: 0 black, 1 red, 2 green, 3 blue, 4 white, 5 yellow, 6 cyan, 7 magenta.
inline std::vector<uint8_t> HandBuiltGif(int screen_w, int screen_h, const std::vector<GifFrameSpec>& frames) {
    static const GifColorType colors[8] = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                            {255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    std::vector<uint8_t> out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, [](GifFileType* g, const GifByteType* data, int n) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(g->UserData);
        bytes->insert(bytes->end(), data, data + n);
        return n;
    }, &err);
    if (!gif) return {};
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(8, colors);
    EGifPutScreenDesc(gif, screen_w, screen_h, 8, 0, map);
    for (const GifFrameSpec& f : frames) {
        if (f.graphic_control) {
            GraphicsControlBlock gcb{};
            gcb.DisposalMode = f.disposal;
            gcb.DelayTime = f.delay;
            gcb.TransparentColor = f.transparent_index < 0 ? NO_TRANSPARENT_COLOR : f.transparent_index;
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        }
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr);
        std::vector<GifPixelType> row(static_cast<size_t>(f.width));
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) row[static_cast<size_t>(x)] = f.indexes[static_cast<size_t>(y * f.width + x)];
            EGifPutLine(gif, row.data(), f.width);
        }
    }
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
}

}  // namespace lumetra::testing
