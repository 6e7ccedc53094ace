#pragma once
// Where a batch run puts its files: the output name of each photo, the "_CopyN" names, the plan that keeps
// two photos of one run from ever writing the same file, the slice of the list one shard processes, and the
// final step that puts a finished file in place without replacing one it did not mean to.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace lumetra::batch {

// The output path of one photo: `name` (its own file name or its new name, made safe) in `folder`, with
// everything after its last "." replaced by `extension` when that is not empty ("." + extension appended
// when the name has no ".").
std::filesystem::path OutputTarget(const std::filesystem::path& folder, const std::string& name,
                                   const std::string& extension);

// "name_CopyN.ext" beside `target`.
std::filesystem::path CopyName(const std::filesystem::path& target, const std::string& extension, unsigned long n);

// Names a run must not take for a copy: the outputs planned for its photos. Compared as exact paths (Linux
// file names are case-sensitive).
using ReservedNames = std::unordered_set<std::string>;

// "name_CopyN.ext" beside `target`, N the smallest number from `first` for which no file exists and which
// is not reserved.
std::filesystem::path CopyTarget(const std::filesystem::path& target, const std::string& extension,
                                 const ReservedNames& reserved = {}, unsigned long first = 1);

// The output of one photo as planned before the run touches the disk.
struct PlannedOutput {
    std::filesystem::path target;
    // Another photo of the run came first with the same output name: `target` is a "_CopyN" name and
    // `wanted` the name both photos map to. Empty otherwise.
    std::filesystem::path wanted;
};

// The outputs of every photo of a run, from `wanted` (each photo's output path before any clash) and the
// output extension of each photo. A photo whose path an earlier photo already has gets the smallest
// "_CopyN" that no photo of the run has or wants. The plan depends on the list alone, never on the disk,
// so every shard of a run computes the same plan.
std::vector<PlannedOutput> PlanOutputs(const std::vector<std::filesystem::path>& wanted,
                                       const std::vector<std::string>& extensions);

// The photos [begin, end) that shard `index` (1-based) of `count` processes: `count` consecutive slices whose
// sizes differ by at most one photo. An index outside 1..count gets no photos.
struct ShardRange {
    size_t begin = 0;
    size_t end = 0;
};
ShardRange ShardSlice(size_t photo_count, int index, int count);

// Writes `bytes` to a temporary file beside `target` and puts it in place under `target` only when no file
// of that name exists at the moment of the rename (renameat2 with RENAME_NOREPLACE; a hard link and an
// unlink where the file system lacks it). When the name is taken, `next(taken)` gives the next name to
// try. Returns the path the file was written to. Throws lumetra::Error on failure; nothing is left behind.
std::filesystem::path PlaceWithoutReplacing(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                                            const std::function<std::filesystem::path(const std::filesystem::path&)>& next);

// Writes `bytes` to a temporary file beside `target` and renames it over `target`, replacing whatever has
// that name. A symbolic link there is replaced itself: the file it points at is never written. A replaced
// regular file's permissions are kept. Throws lumetra::Error on failure; the old file is then untouched.
void PlaceReplacing(const std::filesystem::path& target, std::span<const uint8_t> bytes);

// Both functions above write through a temporary file named ".lumetra-" + 10 letters or digits + ".tmp",
// holding an exclusive advisory lock (flock) on it until it is in place. A run killed meanwhile leaves that
// file behind, unlocked. This removes, in `folder` alone, the regular files of the current user with such
// a name that no process holds and that were last written more than a minute ago (so a file another
// writer has just created but not yet locked is spared). Returns how many it removed; never throws.
size_t RemoveStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace lumetra::batch
