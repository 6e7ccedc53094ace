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

std::string HowItWasDone(const source_edit::RotateSourceResult& r) {
    if (r.orientation_only) return " (orientation only: the pixels are as they were)";
    if (r.trimmed) return " (lossless, partial edge blocks dropped)";
    return r.lossless ? " (lossless)" : " (encoded again)";
}

int RunOn(const std::vector<std::string>& files, Transform t, const source_edit::RotateOptions& options) {
    int failed = 0;
    for (const std::string& file : files) {
        try {
            const source_edit::RotateSourceResult r = source_edit::RotateSource(file, t, options);
            std::cout << Printable(file) << ": " << r.width << " x " << r.height << HowItWasDone(r) << '\n';
        } catch (const Error& e) {
            std::cerr << Printable(file) << ": " << Printable(e.what()) << '\n';
            ++failed;
        }
    }
    return failed ? kSomeFailed : kOk;
}

// Both commands: one direction option and at least one file, in any order, and at most one choice for
// JPEG photos whose size does not allow a lossless turn.
int Parse(const std::vector<std::string>& args, const char* command, const std::string& usage,
          const std::vector<std::pair<std::string, Transform>>& options) {
    std::vector<std::string> files;
    const Transform* chosen = nullptr;
    source_edit::RotateOptions rotate_options;
    const char* partial_option = nullptr;
    bool only_files = false;
    for (const std::string& a : args) {
        if (!only_files && (a == "--help" || a == "-h")) {
            std::cout << usage << kExitStatusHelp;
            return kOk;
        }
        if (!only_files && a == "--") {
            only_files = true;
            continue;
        }
        if (!only_files && (a == "--orientation-only" || a == "--trim")) {
            if (partial_option && a != partial_option)
                return ReportUsageError(command, "choose either --orientation-only or --trim");
            partial_option = a == "--trim" ? "--trim" : "--orientation-only";
            rotate_options.partial_blocks = a == "--trim" ? source_edit::PartialBlocks::kTrim
                                                          : source_edit::PartialBlocks::kOrientationOnly;
            continue;
        }
        if (!only_files && a.rfind("-", 0) == 0) {
            const Transform* match = nullptr;
            for (const auto& [name, t] : options)
                if (a == name) match = &t;
            if (!match || (chosen && *chosen != *match))
                return ReportUsageError(command, match ? "choose one direction" : "unknown option " + a);
            chosen = match;
            continue;
        }
        files.push_back(a);
    }
    if (!chosen) return ReportUsageError(command, "no direction given");
    if (files.empty()) return ReportUsageError(command, "no photos given");
    return RunOn(files, *chosen, rotate_options);
}

constexpr const char* kPartialBlocksHelp =
    "A JPEG photo whose width or height is not a whole number of its coding blocks (8 or 16 pixels)\n"
    "cannot be turned without loss; by default it is decoded, turned and encoded again. Instead:\n"
    "  --orientation-only  leave the pixels as they are and change only the EXIF orientation, which\n"
    "                      viewers apply\n"
    "  --trim              drop the partial blocks at the edge that moves (at most 15 pixels), then turn\n"
    "                      without loss\n";

int Rotate(const std::vector<std::string>& args) {
    return Parse(args, "rotate",
                 std::string("Usage: lumetra rotate --cw|--ccw [--orientation-only|--trim] [--] FILE...\n"
                 "Turns each photo a quarter turn clockwise (--cw) or counter-clockwise (--ccw), as it is seen\n"
                 "(a photo stored sideways with an EXIF orientation is stood upright in the same turn), and saves\n"
                 "it in place. JPEG photos are turned without loss when their size allows it; other types keep\n"
                 "every pixel, or are left unchanged with a message saying what turning would lose.\n") +
                     kPartialBlocksHelp,
                 {{"--cw", Transform::RotateClockwise}, {"--ccw", Transform::RotateCounterClockwise}});
}

int Flip(const std::vector<std::string>& args) {
    return Parse(args, "flip",
                 std::string("Usage: lumetra flip --horizontal|--vertical [--orientation-only|--trim] [--] FILE...\n"
                             "Mirrors each photo left to right (--horizontal) or top to bottom (--vertical), as it\n"
                             "is seen, and saves it in place, as rotate does.\n") +
                     kPartialBlocksHelp,
                 {{"--horizontal", Transform::FlipHorizontal}, {"--vertical", Transform::FlipVertical}});
}

}  // namespace

LUMETRA_COMMAND("rotate", "turn photos a quarter turn in place", Rotate);
LUMETRA_COMMAND("flip", "mirror photos in place", Flip);

}  // namespace lumetra::cli
