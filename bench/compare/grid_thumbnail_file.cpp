// The grid thumbnail as a command, to time it side by side with vipsthumbnail (thumbnail_vs_vips.sh):
//   grid_thumbnail_file --make-photo OUT.jpg [--exif]   writes the 6000 × 4000 benchmark photo
//   grid_thumbnail_file IN OUT.bmp                       writes IN's 140 × 105 grid thumbnail

#include <cstring>
#include <fstream>
#include <iostream>

#include "../thumbnails/photo_jpeg.h"
#include "core/codecs/encode.h"
#include "core/thumbnails/grid_thumbnail.h"

int main(int argc, char** argv) {
    auto save = [](const char* path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    };
    if (argc >= 3 && std::strcmp(argv[1], "--make-photo") == 0) {
        save(argv[2], lumetra::bench::PhotoJpeg(argc >= 4 && std::strcmp(argv[3], "--exif") == 0));
        return 0;
    }
    if (argc != 3) {
        std::cerr << "usage: grid_thumbnail_file IN OUT.bmp | --make-photo OUT.jpg [--exif]\n";
        return 2;
    }
    const lumetra::Bitmap thumb = lumetra::thumbnails::MakeGridThumbnail(argv[1]);
    save(argv[2], lumetra::codecs::EncodeBmp(thumb, lumetra::codecs::Depth::TrueColor, 0, 0));
    return 0;
}
