/*
 * Counts the given photos that lie directly in the output folder and, when any do, decides whether
 * an overwriting run may go on. ConfirmOverwritingInputs takes PhotosInFolder's count, then either
 * asks at the terminal or refuses with a message.
 */
#include "cli/output_guard.h"

#include <unistd.h>

#include <iostream>
#include <string>

namespace lumetra::cli {

namespace fs = std::filesystem;

size_t PhotosInFolder(const fs::path& folder, const std::vector<fs::path>& photos) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;  // a folder the run will create holds nothing yet
    size_t n = 0;
    for (const fs::path& photo : photos) {
        // A failed lookup leaves the shared error code set, and the photo is then not counted.
        const fs::path parent = fs::absolute(photo, ec).parent_path();
        if (fs::equivalent(parent, folder, ec) && !ec) ++n;
    }
    return n;
}

bool ConfirmOverwritingInputs(const fs::path& folder, const std::vector<fs::path>& photos) {
    const size_t n = PhotosInFolder(folder, photos);
    if (n == 0) return true;
    const std::string what =
        "-o \"" + folder.string() + "\" holds " + std::to_string(n) +
        " of the photos given; with --on-clash overwrite their watermarked copies replace them";
    // The question goes to stderr and the answer comes from stdin, so both must be terminals; a
    // pipe or redirect on either one means refusal.
    if (!::isatty(STDIN_FILENO) || !::isatty(STDERR_FILENO)) {
        std::cerr << "lumetra run: " << what << ". Nothing was written; add --force to replace them.\n";
        return false;
    }
    // Answers are matched exactly, so anything else, such as "Yes" or " y", asks again; end of
    // input counts as no.
    for (;;) {
        std::cerr << "lumetra run: " << what << ". Replace the originals? [y/N] " << std::flush;
        std::string answer;
        if (!std::getline(std::cin, answer)) return false;
        if (answer == "y" || answer == "Y" || answer == "yes") return true;
        if (answer.empty() || answer == "n" || answer == "N" || answer == "no") {
            std::cerr << "lumetra run: nothing was written.\n";
            return false;
        }
    }
}

}  // namespace lumetra::cli
