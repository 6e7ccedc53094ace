/*
 * Converts the layers' sRGB colours and pictures into the photo's colour space.
 * ConvertIntoPhotoSpace rewrites one layer in place and picks its kind by dynamic_cast; layers of
 * other kinds are left as they are. PhotoSpacePictureReader converts each picture its inner reader
 * returns.
 */
#include "core/render/photo_space.h"

#include "core/layers/frame_layer.h"
#include "core/layers/image_layer.h"
#include "core/layers/text_layer.h"

namespace lumetra::render {

void ConvertIntoPhotoSpace(layers::Layer& layer, const codecs::SrgbToPhotoSpace& to_photo) {
    if (auto* text = dynamic_cast<layers::TextLayer*>(&layer)) {
        auto& t = text->text_layer;
        t.FontColor = to_photo(t.FontColor);
        t.ShadowColor = to_photo(t.ShadowColor);
        t.BackColor = to_photo(t.BackColor);
    } else if (auto* image = dynamic_cast<layers::ImageLayer*>(&layer)) {
        auto& rec = image->image_layer;
        // The key colour is matched against logo_map_bak while it still holds sRGB pixels, before
        // that bitmap is converted below; isColor is then cleared because the key now lives in
        // logo_mask_bak.
        if (rec.isColor && !image->logo_map_bak.empty()) {
            Bitmap keyed = Bitmap::CreateCopy(image->logo_map_bak);
            layers::KeyColorToMask(keyed, rec.ColorValue, rec.ColorSub);
            image->logo_mask_bak = std::move(keyed);
            rec.isColor = false;
        }
        rec.shadowColor = to_photo(rec.shadowColor);
        to_photo.Convert(image->logo_map);
        to_photo.Convert(image->logo_map_bak);
    } else if (auto* frame = dynamic_cast<layers::FrameLayer*>(&layer)) {
        auto& rec = frame->Frame_layer;
        for (Color* c : {&rec.OutlineColor, &rec.Texture_line_color, &rec.Frame_Color, &rec.Outline_Color1,
                         &rec.Outline_Color2, &rec.Outline_Color3})
            *c = to_photo(*c);
        to_photo.Convert(frame->frame_map);
    }
}

codecs::DecodedImage PhotoSpacePictureReader::Read(const std::filesystem::path& path) const {
    codecs::DecodedImage picture = inner_.Read(path);
    // Only the bitmap is converted; the rest of the decoded picture passes through as read.
    to_photo_.Convert(picture.bitmap);
    return picture;
}

}  // namespace lumetra::render
