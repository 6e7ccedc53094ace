#pragma once
// The output-format options shared by `lumetra convert` and `lumetra run`: one flag per option of the batch
// window's option groups.

#include <optional>
#include <string>
#include <vector>

#include "core/codecs/output_options.h"

namespace lumetra::cli {

// A mistake on the command line; the command reports it in one line (ReportUsageError) and exits with kUsage.
struct UsageError {
    std::string message;
};

// Whether --help or -h comes before the first "--".
bool WantsHelp(const std::vector<std::string>& args);

// Parses a whole number from lo to hi, or throws UsageError naming the option.
int ParseInt(const std::string& option, const std::string& s, int lo, int hi);

class OutputFlags {
public:
    // The lines of the usage text that describe the output options.
    static const char* const kHelp;

    // When args[i] is an output option, takes it (and its value, advancing i) and returns true.
    bool Take(const std::vector<std::string>& args, size_t& i);

    // The options as given, after checking that each applies to the chosen format.
    codecs::OutputOptions Finish();

private:
    codecs::OutputOptions options_;
    std::optional<std::string> depth_, bw_, tiff_, ico_size_, color_, effort_;
    std::optional<int> quality_;
    bool rle_ = false, lossless_ = false;
};

}  // namespace lumetra::cli
