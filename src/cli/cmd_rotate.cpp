// lumetra rotate / flip: turn or mirror photos in place, in their own format, keeping their metadata.

#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "core/base/error.h"
#include "core/base/printable_text.h"
#include "core/source_edit/rotate_source.h"

namespace lumetra::cli {
namespace {

using source_edit::Transform;

// Each file is rotated on its own with the same transform; a file that fails is reported on stderr
// and counted, and the loop goes on with the next one.
int RunOn(const std::vector<std::string>& files, Transform t) {
    int failed = 0;
    for (const std::string& file : files) {
        try {
            // Only Error is caught here, so any other exception type leaves RunOn and the files
            // after it are not processed.
            const source_edit::RotateSourceResult r = source_edit::RotateSource(file, t);
            std::cout << Printable(file) << ": " << r.width << " x " << r.height
                      << (r.lossless ? " (lossless)" : " (encoded again)") << '\n';
        } catch (const Error& e) {
            std::cerr << Printable(file) << ": " << Printable(e.what()) << '\n';
            ++failed;
        }
    }
    // One failed file among many is enough to return kSomeFailed.
    return failed ? kSomeFailed : kOk;
}

// Both commands: one direction option and at least one file, in any order.
int Parse(const std::vector<std::string>& args, const char* command, const char* usage,
          const std::vector<std::pair<std::string, Transform>>& options) {
    std::vector<std::string> files;
    const Transform* chosen = nullptr;
    bool only_files = false;
    for (const std::string& a : args) {
        // Help is honoured only before "--" and only if no earlier argument has already returned:
        // "rotate --bogus --help" reports the unknown option instead.
        if (!only_files && (a == "--help" || a == "-h")) {
            std::cout << usage << kExitStatusHelp;
            return kOk;
        }
        if (!only_files && a == "--") {
            only_files = true;
            continue;
        }
        // Before "--", anything starting with "-", a lone "-" included, is taken as an option, so
        // a photo whose name begins with "-" must come after "--".
        if (!only_files && a.rfind("-", 0) == 0) {
            const Transform* match = nullptr;
            for (const auto& [name, t] : options)
                if (a == name) match = &t;
            // The same direction given twice, as in "--cw --cw", passes because the two transforms
            // compare equal; "--cw --ccw" gives "choose one direction", and a name not in options
            // gives "unknown option".
            if (!match || (chosen && *chosen != *match))
                return ReportUsageError(command, match ? "choose one direction" : "unknown option " + a);
            chosen = match;
            continue;
        }
        files.push_back(a);
    }
    // Direction is checked before files, so with neither given the message is about the direction.
    if (!chosen) return ReportUsageError(command, "no direction given");
    if (files.empty()) return ReportUsageError(command, "no photos given");
    return RunOn(files, *chosen);
}

int Rotate(const std::vector<std::string>& args) {
    return Parse(args, "rotate",
                 "Usage: lumetra rotate --cw|--ccw [--] FILE...\n"
                 "Turns each photo a quarter turn clockwise (--cw) or counter-clockwise (--ccw), as it is seen\n"
                 "(a photo stored sideways with an EXIF orientation is stood upright in the same turn), and saves\n"
                 "it in place. JPEG photos are turned without loss when their size allows it; other types keep\n"
                 "every pixel, or are left unchanged with a message saying what turning would lose.\n",
                 {{"--cw", Transform::RotateClockwise}, {"--ccw", Transform::RotateCounterClockwise}});
}

int Flip(const std::vector<std::string>& args) {
    return Parse(args, "flip",
                 "Usage: lumetra flip --horizontal|--vertical [--] FILE...\n"
                 "Mirrors each photo left to right (--horizontal) or top to bottom (--vertical), as it is seen,\n"
                 "and saves it in place, as rotate does.\n",
                 {{"--horizontal", Transform::FlipHorizontal}, {"--vertical", Transform::FlipVertical}});
}

}  // namespace

// Registers each command under its name with its one-line description and its handler.
LUMETRA_COMMAND("rotate", "turn photos a quarter turn in place", Rotate);
LUMETRA_COMMAND("flip", "mirror photos in place", Flip);

}  // namespace lumetra::cli
