#pragma once
// Project files (.wtl, "watermark templates"): the whole layer stack of a design — every layer's kind, its
// settings record and its strings — in the little-endian layout that older versions of the program read and
// write, followed by an optional extension block that keeps what that layout cannot hold (the resize panel,
// the layers' remembered preview scale). docs/project-file.md describes the bytes.
//
// Import is all or nothing: the whole file is read and checked before a single layer is built, and the
// caller swaps the new stack in only when import returns, so picking a wrong file never costs the current
// design.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/imaging/bitmap.h"
#include "core/layers/crop_layer.h"
#include "core/layers/frame_layer.h"
#include "core/layers/image_layer.h"
#include "core/layers/layer_list.h"
#include "core/layers/name_layer.h"
#include "core/layers/resize_layer.h"
#include "core/layers/resize_panel_state.h"
#include "core/layers/text_layer.h"

namespace lumetra::design {

// The message for a file that does not start with the project header.
inline constexpr std::string_view kProjectHeaderMismatch =
    "Open failed! please open the correct watermark template file(*.WTL)";

// Record sizes per kind, in the order of the kinds (text, image, frame, crop, resize, rename).
inline constexpr int32_t kProjectRecordSize[6] = {120, 112, 128, 56, 16, 20};

// Files larger than this are refused before they are read: a real design is a few kilobytes.
inline constexpr uintmax_t kMaxProjectFileBytes = uintmax_t{64} << 20;

// One layer as the file holds it. Strings are UTF-8; paths are kept as stored (an old file's "D:\..."
// included) and are resolved only when the layers are built.
struct ProjectTextEntry {
    layers::TMyTEXT_LAYER record;
    std::string Fontname;
    std::string text;    // the lines, each followed by CR LF
    double scale = 1.0;  // the layer's remembered preview scale (extension block)
    std::optional<layers::AnchoredPlacement> anchored;  // extension block
};
struct ProjectImageEntry {
    layers::TMyImage_LAYER record;
    std::string Path;
    double scale = 1.0;
    std::optional<layers::AnchoredPlacement> anchored;  // extension block
};
struct ProjectFrameEntry {
    layers::TMyFrame_LAYER record;
    std::string Texture_Path;
    std::string Frame_Path;
    std::optional<double> relative_size_percent;  // extension block
};
struct ProjectCropEntry {
    layers::TMyCrop_LAYER record;
};
struct ProjectResizeEntry {
    layers::TMyResize_LAYER record;
    std::optional<layers::ResizePanelState> panel;  // extension block; absent in files of the plain layout
};
struct ProjectNameEntry {
    layers::TMyNAMe_LAYER record;
    std::string name;
    std::string ext;
};

// The variant's index is the layer kind.
using ProjectEntry = std::variant<ProjectTextEntry, ProjectImageEntry, ProjectFrameEntry, ProjectCropEntry,
                                  ProjectResizeEntry, ProjectNameEntry>;

struct ProjectData {
    std::vector<ProjectEntry> entries;  // in stack order, entry 0 lowest
    bool has_extension_block = false;   // set by the reader; the writer decides by itself
};

// The stack as a project: records copied, text lines joined, a resize layer with the panel state it carries.
ProjectData CaptureProject(const layers::LayerList& stack);

// The bytes of a project file. The extension block is written only when it has something to hold, so a
// design that loses nothing to the plain layout gives exactly the plain layout.
std::vector<uint8_t> SerializeProject(const ProjectData& project);

// Reads and checks a whole file. Throws lumetra::Error with kProjectHeaderMismatch when the header differs
// (also for a file shorter than it) and with a clear message for a layer kind outside 0 … 5, a size field
// that is not the kind's record size, a file that ends early, or a damaged extension block.
ProjectData ParseProject(std::span<const uint8_t> bytes);

// What building layers needs from the editor or the command line.
struct ProjectImportContext {
    // The folder that holds the program's "Example", "Texture" and "Pattern" pictures.
    std::filesystem::path program_folder;
    // The frame panel's texture and pattern lists: Texture_index and Frame_index are positions in them.
    std::vector<std::filesystem::path> texture_list;
    std::vector<std::filesystem::path> pattern_list;
    // The folder of the design file being read (ImportProject fills it): a logo whose stored path no longer
    // exists is looked for there by its file name, so a design moved together with its logos (those an export
    // wrote beside it) keeps them.
    std::filesystem::path design_folder;

    // Constructor arguments of the new layers. The file overwrites all of them except the pictures, which the
    // loaders below replace.
    std::vector<std::string> memo_lines;
    const Bitmap* logo_map = nullptr;
    const Bitmap* logo_mask = nullptr;
    const Bitmap* frame_map = nullptr;
    const Bitmap* frame_mask = nullptr;
    int32_t frame_index_old = -1;
    int32_t frame_index = 0;
    int32_t crop_px[4] = {0, 0, 0, 0};          // crop panel: left, top, right, bottom in pixels
    double crop_pct[4] = {20.0, 20.0, 80.0, 80.0};  // … and in percent

    // Loaders, called once each layer's record and paths are in place. A loader that throws lumetra::Error
    // (a logo that no longer exists, say) does not stop the import: the layer is kept and a warning noted.
    std::function<void(layers::ImageLayer&)> load_logo;
    std::function<void(layers::FrameLayer&)> load_texture;
    std::function<void(layers::FrameLayer&)> load_pattern;
};

// Re-roots a path stored by another installation under program_folder when the folder `levels_up` above the
// file is named `folder` (exact case): D:\old\Example\Logos\sun.png with ("Example", 2) becomes
// program_folder/Example/Logos/sun.png. Both "\" and "/" separate. Any other path is kept as stored.
// `local_folder` names the folder under program_folder when it is spelt differently there (patterns are
// stored under "pattern" and kept in "Pattern", the spelling of the user's own folder).
std::filesystem::path ResolveStoredPath(std::string_view stored, std::string_view folder, int levels_up,
                                        const std::filesystem::path& program_folder,
                                        std::string_view local_folder = {});
// The folder name patterns are stored under in designs, and the folder that holds them.
inline constexpr std::string_view kStoredPatternFolder = "pattern";
inline constexpr std::string_view kPatternFolder = "Pattern";

// Splits the text of a text layer into lines at CR LF, CR or LF; a final line break adds no empty line.
std::vector<std::string> SplitProjectText(std::string_view text);

// New layers for a checked project: paths resolved, list positions looked up, pictures loaded. Notes for
// the user (a loader that failed, a resize whose percentages the file does not hold) go to `warnings`.
layers::LayerList BuildLayers(const ProjectData& project, const ProjectImportContext& context,
                              std::vector<std::string>* warnings = nullptr);

// Things the file cannot give back, one line each (empty for a complete file).
std::vector<std::string> ProjectWarnings(const ProjectData& project);

// Reads a project file whole; throws lumetra::Error when it cannot be read or is not a good project.
ProjectData ReadProjectFile(const std::filesystem::path& file);

// ReadProjectFile, then BuildLayers. The caller replaces its stack with the result; on an exception its
// stack is untouched.
layers::LayerList ImportProject(const std::filesystem::path& file, const ProjectImportContext& context,
                                std::vector<std::string>* warnings = nullptr);

// Writes the stack to `file` through a temporary file, so a failure leaves an existing file as it was.
// An empty stack writes nothing and returns false. Asking before replacing a file is up to the caller.
bool ExportProject(const layers::LayerList& stack, const std::filesystem::path& file);

}  // namespace lumetra::design
