#pragma once
// Building a design's layers outside the editor: the program's picture folders and the loaders that read
// logos and pattern frames from disk, for project import by the command line and the batch workers.

#include <filesystem>

#include "core/design/project_file.h"

namespace lumetra::design {

// The import context of a program whose "Example", "Texture" and "Pattern" pictures are in
// `program_folder`: the texture and pattern lists in name order and the loaders reading files from disk.
// A logo or pattern file that cannot be found becomes an import warning; the layer is kept.
ProjectImportContext MakeImportContext(const std::filesystem::path& program_folder);

}  // namespace lumetra::design
