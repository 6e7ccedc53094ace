#include "core/layers/picture_reader.h"

#include <system_error>

#include "core/error.h"

namespace lumetra::layers {

bool PictureReader::Exists(const std::filesystem::path& path) const {
    if (path.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

namespace {

class FileReader final : public PictureReader {
public:
    codecs::DecodedImage Read(const std::filesystem::path& path) const override {
        // SEAM: the engine's image readers (codecs/decode.h) are not part of this build yet. Until they are,
        // reading a picture file fails openly instead of pretending; wire codecs::Decode here.
        throw Error("Cannot read \"" + path.filename().string() + "\": picture reading is not available yet.");
    }
};

}  // namespace

const PictureReader& FilePictureReader() {
    static const FileReader reader;
    return reader;
}

TFastBMP FlattenedOnto(const codecs::DecodedImage& image, TFColor background) {
    TFastBMP out = TFastBMP::CreateCopy(image.bitmap);
    if (!image.has_alpha()) return out;
    const int w = out.Width, h = out.Height;
    if (image.alpha.size() < size_t(w) * size_t(h)) throw Error("The picture's transparency is incomplete.");
    for (int y = 0; y < h; ++y) {
        TFColor* row = out.Pixels[y];
        const uint8_t* a = image.alpha.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const int al = a[x], inv = 255 - al;
            row[x].b = uint8_t((row[x].b * al + background.b * inv + 127) / 255);
            row[x].g = uint8_t((row[x].g * al + background.g * inv + 127) / 255);
            row[x].r = uint8_t((row[x].r * al + background.r * inv + 127) / 255);
        }
    }
    return out;
}

TFastBMP AlphaAsGrey(const codecs::DecodedImage& image) {
    const int w = image.bitmap.Width, h = image.bitmap.Height;
    TFastBMP out(w, h);
    if (!image.has_alpha()) {
        out.Fill(TFColor{255, 255, 255});
        return out;
    }
    if (image.alpha.size() < size_t(w) * size_t(h)) throw Error("The picture's transparency is incomplete.");
    for (int y = 0; y < h; ++y) {
        TFColor* row = out.Pixels[y];
        const uint8_t* a = image.alpha.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) row[x] = TFColor{a[x], a[x], a[x]};
    }
    return out;
}

}  // namespace lumetra::layers
