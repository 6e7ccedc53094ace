#pragma once
// The guard of `lumetra run --on-clash overwrite`: an output folder that holds photos of the run itself would
// have those originals replaced by their watermarked copies. On a terminal the user is asked; otherwise the
// run is refused unless --force says it is meant.

#include <filesystem>
#include <vector>

namespace lumetra::cli {

// How many of `photos` lie directly in `folder` (the same folder, however it is spelled).
size_t PhotosInFolder(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& photos);

// True when the run may go on: no photo lies in `folder`, or the user answered yes at the terminal.
// Otherwise it has said why on stderr.
bool ConfirmOverwritingInputs(const std::filesystem::path& folder,
                              const std::vector<std::filesystem::path>& photos);

}  // namespace lumetra::cli
