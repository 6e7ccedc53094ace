/*
 * Prepares pictures for encoders that take packed, interleaved rows. AlphaToWrite decides whether
 * an alpha plane is written at all, and PackedRows builds the buffer with or without it.
 */
#include "core/codecs/alpha_rows_internal.h"

#include <algorithm>
#include <string>

#include "core/base/error.h"

namespace lumetra::codecs::detail {

const std::vector<uint8_t>* AlphaToWrite(const Bitmap& pic, const std::vector<uint8_t>* alpha, const char* format) {
    if (!alpha || alpha->empty()) return nullptr;
    // The size check lets the plane be read one byte per pixel across all rows, as PackedRows
    // does.
    if (alpha->size() != static_cast<size_t>(pic.Width) * static_cast<size_t>(pic.Height))
        throw Error(std::string("Cannot write the ") + format + " picture: its transparency does not match its size.");
    const bool opaque = std::all_of(alpha->begin(), alpha->end(), [](uint8_t a) { return a == 255; });
    return opaque ? nullptr : alpha;
}

std::vector<uint8_t> PackedRows(const Bitmap& pic, const std::vector<uint8_t>* alpha, ChannelOrder order) {
    const size_t channels = alpha ? 4 : 3;
    // Example for kRgb: a stored B, G, R pixel is written as in[2], in[1], in[0], that is R, G, B.
    const int first = order == ChannelOrder::kBgr ? 0 : 2;  // the stored row is blue, green, red
    std::vector<uint8_t> out(static_cast<size_t>(pic.Width) * static_cast<size_t>(pic.Height) * channels);
    uint8_t* o = out.data();
    const uint8_t* a = alpha ? alpha->data() : nullptr;
    for (int y = 0; y < pic.Height; ++y) {
        const uint8_t* in = pic.row(y);
        for (int x = 0; x < pic.Width; ++x, in += 3, o += channels) {
            o[0] = in[first];
            o[1] = in[1];
            o[2] = in[2 - first];
            if (a) o[3] = *a++;
        }
    }
    return out;
}

}  // namespace lumetra::codecs::detail
