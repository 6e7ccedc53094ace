#pragma once
// Batch rename: new output names from a pattern, where "*" stands for the photo's own name and a run of "#"
// for a counter that advances from photo to photo, in digits or in letters, padded to the run's length.

#include <string>
#include <string_view>
#include <vector>

namespace lumetra::batch {

// Case options, in the order of the rename panel's list.
enum RenameCase : int {
    kNoChange = 0,
    kNameUpper = 1,
    kNameLower = 2,
    kExtUpper = 3,
    kExtLower = 4,
    kAllUpper = 5,
    kAllLower = 6,
};

struct RenameOptions {
    std::string name_pattern;       // e.g. "Photo_###"
    std::string ext_pattern = "*";  // "*" keeps each photo's own extension
    bool numeric = true;            // counter in digits; false: in letters (A = 0)
    long long start = 0;            // first counter value (a letter start as its number, see y_123)
    long long step = 1;
    int case_option = kNoChange;
};

struct RenameRow {
    std::string old_name;
    std::string new_name;
};

// Letter form of a counter value: base 26 with A as zero (26 → "BA", 675 → "ZZ", 676 → "BAA").
std::string y_abc(long long n);

// The number that a letter form stands for, as decimal text: the inverse of y_abc for A–Z ("BA" → "26").
std::string y_123(std::string_view s);

// Expands `temp` for one name: "*" → name, each run of "#" → the counter padded to the run's length
// ("0" in front in numeric mode, "A" in letter mode); a longer counter is not cut.
std::string newname(std::string_view name, std::string_view temp, long long counter, bool numeric);

// The old and new name of every photo, in list order. A generated name can never leave the output folder:
// path separators, control characters and the names "." and ".." are replaced by "_" (see SafeFileName).
std::vector<RenameRow> ComputeNewNames(const std::vector<std::string>& file_names, const RenameOptions& options);

// A single file-name component that is safe to append to a folder: "/" and "\" and control characters
// become "_", and "." or ".." become "_".
std::string SafeFileName(std::string name);

// Why a name pattern cannot be used, for the user; empty when it can. An empty pattern would name every
// photo by its extension alone: a hidden file, the same for every photo.
std::string RenamePatternProblem(std::string_view name_pattern);

// A rename pattern's default for a photo: its name up to the last "." followed by "###".
std::string DefaultNamePattern(std::string_view first_photo_name);

}  // namespace lumetra::batch
