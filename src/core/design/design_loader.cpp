/*
 * Prepares what project import needs outside the editor: name-sorted lists of the regular files in
 * the texture and pattern folders, and two loaders that throw Error when a logo or pattern frame
 * cannot be loaded. Import turns those errors into warnings.
 */
#include "core/design/design_loader.h"

#include <algorithm>
#include <system_error>

#include "core/base/error.h"

namespace lumetra::design {

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // An error while listing ends the walk without an exception, so a missing folder gives an
    // empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        // Entries that are not regular files are left out, including those whose type cannot be
        // read, and so are names beginning with '.'.
        if (it->is_regular_file(type_ec) && it->path().filename().string()[0] != '.') files.push_back(it->path());
    }
    // Sorting by full path gives name order within one folder. BuildLayers looks up layer paths in
    // these lists by position.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

ProjectImportContext MakeImportContext(const fs::path& program_folder) {
    ProjectImportContext ctx;
    ctx.program_folder = program_folder;
    ctx.texture_list = FilesIn(program_folder / "Texture");
    ctx.pattern_list = FilesIn(program_folder / kPatternFolder);
    ctx.load_logo = [](layers::ImageLayer& layer) {
        if (!layer.LoadLogo()) throw Error("the logo \"" + layer.Path.string() + "\" was not found");
    };
    // The texture is read at every draw, at the size of the picture it is drawn on.
    ctx.load_pattern = [](layers::FrameLayer& layer) {
        // The pattern picture is loaded only when the layer's frame setting is on.
        if (layer.Frame_layer.Frame && !layer.LoadPattern())
            throw Error("the pattern frame \"" + layer.Frame_Path.string() +
                        "\" was not found or has no transparency");
    };
    return ctx;
}

}  // namespace lumetra::design
