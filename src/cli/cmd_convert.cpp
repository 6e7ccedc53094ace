// lumetra convert: photos written in another format with the batch window's output options, for scripts
// and for checking the writers by hand.

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/command.h"
#include "cli/output_flags.h"
#include "core/batch/batch_run.h"
#include "core/codecs/output_writer.h"
#include "core/codecs/color_profile.h"
#include "core/codecs/decode.h"
#include "core/codecs/read_gif.h"
#include "core/codecs/image_data.h"
#include "core/codecs/output_options.h"
#include "core/base/error.h"
#include "core/base/printable_text.h"

namespace lumetra::cli {
namespace {

namespace fs = std::filesystem;

const std::string kConvertUsage = std::string(
    "Usage: lumetra convert [options] -o OUT_DIR [--] IN...\n"
    "\n"
    "Writes each photo into OUT_DIR under its own name with the output format's extension.\n"
    "\n"
    "  -o, --output DIR             output folder (created when missing)\n") +
    OutputFlags::kHelp +
    "  --overwrite                  replace existing files (otherwise they are skipped as failures)\n";

struct ConvertArgs {
    std::vector<fs::path> inputs;
    fs::path output;
    codecs::OutputOptions options;
    bool overwrite = false;
};

ConvertArgs Parse(const std::vector<std::string>& args) {
    ConvertArgs a;
    OutputFlags flags;
    bool operands_only = false;  // after "--" every argument is a photo, even one named like an option
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (operands_only) {
            a.inputs.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            operands_only = true;
            continue;
        }
        // OutputFlags is offered each argument before this command's own options, but only after
        // the check for "--".
        if (flags.Take(args, i)) continue;
        if (arg == "-o" || arg == "--output") {
            if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
            a.output = args[++i];
        } else if (arg == "--overwrite") {
            a.overwrite = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError{"unknown option " + arg};
        } else {
            a.inputs.emplace_back(arg);
        }
    }
    if (a.inputs.empty()) throw UsageError{"no photos given"};
    if (a.output.empty()) throw UsageError{"no output folder given (-o DIR)"};
    // Finish runs after the loop, once every output flag has been seen.
    a.options = flags.Finish();
    // One photo at a time: its encoder may use every core.
    a.options.jxl_threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return a;
}

int Convert(const std::vector<std::string>& args) {
    // Help is checked before parsing, so it is shown even when other arguments would make Parse
    // fail.
    if (WantsHelp(args)) {
        std::cout << kConvertUsage << kExitStatusHelp;
        return kOk;
    }
    ConvertArgs a;
    try {
        a = Parse(args);
    } catch (const UsageError& e) {
        return ReportUsageError("convert", e.message);
    }
    std::error_code ec;
    // Creation errors are swallowed through ec. The is_directory test below decides whether the
    // folder can be used, and that includes a folder that already existed.
    fs::create_directories(a.output, ec);
    if (!fs::is_directory(a.output)) {
        std::cerr << "lumetra convert: cannot use the output folder \"" << a.output.string() << "\"\n";
        return kCannotStart;
    }
    int failures = 0;
    // Each photo is handled on its own: a failure is reported and counted, and the loop goes on
    // with the next photo.
    for (const fs::path& input : a.inputs) {
        try {
            const fs::path target = batch::OutputTarget(a.output, input.filename().string(),
                                                        codecs::OutputExtension(a.options.format, input));
            // A link at the output name counts as a file there, even one that leads nowhere.
            if (!a.overwrite && fs::exists(fs::symlink_status(target)))
                throw Error("\"" + target.string() + "\" exists (use --overwrite to replace it).");
            codecs::DecodedImage photo = codecs::Decode(input);
            // The pixels are converted to sRGB only when the sRGB choice is set and the embedded
            // profile calls for it; otherwise they are left as decoded.
            if (a.options.color == codecs::ColorChoice::Srgb && codecs::NeedsSrgbConversion(photo.info.metadata.icc))
                codecs::ConvertToSrgb(photo.bitmap, photo.info.metadata.icc);
            // An animated GIF keeps its frames when written as a GIF.
            codecs::GifAnimation animation;
            // Frames are read in a second pass only for a GIF with more than one frame; a
            // single-frame GIF is written from the decoded bitmap.
            const bool animated = photo.info.format == codecs::ImageFormat::Gif && photo.info.frame_count > 1;
            if (animated) animation = codecs::ReadGifAnimation(input);
            // The source holds pointers to photo and animation, both of which live until Write
            // returns. Null stands for no animation or no alpha.
            const codecs::WriteSource source{input, &photo.info, animated ? &animation : nullptr,
                                             photo.has_alpha() ? &photo.alpha : nullptr};
            codecs::Write(target, photo.bitmap, source, a.options,
                         [](const Bitmap& frame) { return Bitmap::CreateCopy(frame); });
            // Each written file's name goes to standard output, one per line.
            std::cout << Printable(target.string()) << '\n';
        } catch (const std::exception& e) {
            std::cerr << "lumetra convert: " << Printable(e.what()) << '\n';
            ++failures;
        }
    }
    // Any failure makes the status kSomeFailed, even when other photos were written.
    return failures ? kSomeFailed : kOk;
}

}  // namespace

LUMETRA_COMMAND("convert", "write photos in another image format with its options", Convert);

}  // namespace lumetra::cli
