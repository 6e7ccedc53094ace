#pragma once
// Watermarks on a photo that keeps its own colour profile. Watermark colours are chosen in sRGB; in a photo
// whose pixels are Adobe RGB, Display P3 or ProPhoto numbers, the same numbers are other colours. Before
// drawing on such a photo, the renderer converts what the layers draw with into the photo's space — their
// colours and their logo, texture and pattern pictures — so a white logo stays white and a brand red stays
// that red. The photo's own pixels are never touched.

#include "core/codecs/color_profile.h"
#include "core/layers/layer.h"
#include "core/layers/picture_reader.h"

namespace lumetra::render {

// Converts the colours and the pictures a layer holds into the photo's space. A logo's colour key is
// turned into the opacity mask it gives on the logo's own colours first, so the same pixels are keyed out.
void ConvertIntoPhotoSpace(layers::Layer& layer, const codecs::SrgbToPhotoSpace& to_photo);

// Reads pictures through `inner` with their colours (not their alpha) converted into the photo's space: the
// textures and patterns the frame layer reads while drawing.
class PhotoSpacePictureReader : public layers::PictureReader {
public:
    PhotoSpacePictureReader(const layers::PictureReader& inner, codecs::SrgbToPhotoSpace to_photo)
        : inner_(inner), to_photo_(std::move(to_photo)) {}

    bool Exists(const std::filesystem::path& path) const override { return inner_.Exists(path); }
    codecs::DecodedImage Read(const std::filesystem::path& path) const override;

private:
    const layers::PictureReader& inner_;
    codecs::SrgbToPhotoSpace to_photo_;
};

}  // namespace lumetra::render
