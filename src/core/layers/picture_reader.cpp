/*
 * Supplies the default reader of picture files and two helpers that reduce a decoded picture to a
 * plain bitmap, either blended over a colour or as its alpha plane.
 */
#include "core/layers/picture_reader.h"

#include <system_error>

#include "core/codecs/alpha.h"
#include "core/codecs/decode.h"
#include "core/base/error.h"

namespace lumetra::layers {

bool PictureReader::Exists(const std::filesystem::path& path) const {
    if (path.empty()) return false;
    // The error_code overload makes a path that cannot be examined count as absent instead of
    // throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

namespace {

class FileReader final : public PictureReader {
public:
    codecs::DecodedImage Read(const std::filesystem::path& path) const override { return codecs::Decode(path); }
};

}  // namespace

const PictureReader& FilePictureReader() {
    // A function-local static is built once, on the first call, and the returned reference stays
    // valid for the rest of the program.
    static const FileReader reader;
    return reader;
}

Bitmap FlattenedOnto(const codecs::DecodedImage& image, Bgr background) {
    // Works on a fresh copy of the pixels so the caller's image is left unchanged.
    codecs::DecodedImage copy{Bitmap::CreateCopy(image.bitmap), image.alpha, {}};
    // A 4 × 3 picture needs 12 alpha bytes, so 11 throws; the size_t product keeps large sides
    // from overflowing int.
    if (copy.has_alpha() && copy.alpha.size() < size_t(copy.bitmap.Width) * size_t(copy.bitmap.Height))
        throw Error("The picture's transparency is incomplete.");
    codecs::FlattenOnto(copy, background);
    return std::move(copy.bitmap);
}

Bitmap AlphaAsGrey(const codecs::DecodedImage& image) {
    if (image.has_alpha() && image.alpha.size() < size_t(image.bitmap.Width) * size_t(image.bitmap.Height))
        throw Error("The picture's transparency is incomplete.");
    return codecs::AlphaMask(image);
}

}  // namespace lumetra::layers
