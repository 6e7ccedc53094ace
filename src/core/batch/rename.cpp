/*
 * Builds new file names for a batch rename. ComputeNewNames splits each name at its last dot and
 * expands the name and extension patterns through newname, using one shared counter. It then
 * applies the case option and passes the joined result through SafeFileName. The counter begins at
 * options.start and grows by options.step after every file, so it follows list order; y_abc gives
 * its letter form.
 */
#include "core/batch/rename.h"

#include <algorithm>

namespace lumetra::batch {

namespace {

char LetterFor(long long v) {
    // Counters below "A" give the characters below it; anything outside printable ASCII is unusable in a
    // file name and is made safe later.
    const long long code = 65 + v;
    return (code >= 32 && code < 127) ? static_cast<char>(code) : '\x01';
}

void ToUpperAscii(std::string& s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void ToLowerAscii(std::string& s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// base: the name up to its last "."; ext: after it (empty without a ".").
void SplitName(std::string_view n, std::string_view& base, std::string_view& ext) {
    const size_t dot = n.rfind('.');
    if (dot == std::string_view::npos) {
        base = n;
        ext = {};
    } else {
        base = n.substr(0, dot);
        ext = n.substr(dot + 1);
    }
}

}  // namespace

std::string y_abc(long long n) {
    if (n < 26) return std::string(1, LetterFor(n));
    // The lowest letter is set first, and higher ones are inserted in front. Example: 27 gives "B"
    // (27 % 26 = 1), then q = 1 skips the loop and adds another "B", giving "BB".
    std::string s(1, static_cast<char>(n % 26 + 65));
    long long q = n / 26;
    // The last q is between 1 and 25, so the leading letter is never "A".
    while (q > 25) {
        s.insert(s.begin(), static_cast<char>(q % 26 + 65));
        q /= 26;
    }
    s.insert(s.begin(), static_cast<char>(q + 65));
    return s;
}

std::string y_123(std::string_view s) {
    long long sum = 0;
    // Each character is weighted by 26 to the power of its distance from the end. Example: "BA"
    // gives 1·26 + 0 = 26.
    for (size_t i = 0; i < s.size(); ++i) {
        const size_t r = s.size() - i;  // characters from here to the end, this one included
        long long place = 1;
        for (size_t k = 1; k < r; ++k) place *= 26;
        sum += (static_cast<unsigned char>(s[i]) - 65) * place;
    }
    return std::to_string(sum);
}

std::string newname(std::string_view name, std::string_view temp, long long counter, bool numeric) {
    std::string result;
    for (size_t i = 0; i < temp.size();) {
        const char c = temp[i];
        if (c == '*') {
            result.append(name);
            ++i;
        } else if (c == '#') {
            // The run's length sets the padding width. Example: "Photo_###" with counter 7 gives
            // "Photo_007"; in letter mode, 27 gives "BB", padded to "ABB".
            size_t k = 0;
            while (i + k < temp.size() && temp[i + k] == '#') ++k;
            i += k;
            std::string digits = numeric ? std::to_string(counter) : y_abc(counter);
            if (digits.size() < k) digits.insert(0, k - digits.size(), numeric ? '0' : 'A');
            result += digits;
        } else {
            result += c;
            ++i;
        }
    }
    return result;
}

std::string SafeFileName(std::string name) {
    for (char& c : name)
        if (c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 32)) c = '_';
    if (name == "." || name == "..") name = "_";
    return name;
}

std::vector<RenameRow> ComputeNewNames(const std::vector<std::string>& file_names, const RenameOptions& options) {
    std::vector<RenameRow> rows;
    rows.reserve(file_names.size());
    long long counter = options.start;
    for (const std::string& n : file_names) {
        std::string_view base, ext;
        SplitName(n, base, ext);
        std::string name = newname(base, options.name_pattern, counter, options.numeric);
        std::string extension = newname(ext, options.ext_pattern, counter, options.numeric);
        // The dot is added only when the extension expanded to some text, so a name without a dot
        // gets none under the default "*".
        if (!extension.empty()) extension.insert(0, 1, '.');
        // Case changes apply after expansion, so they reach the pattern's own text as well as the
        // original name.
        switch (options.case_option) {
            case kNameUpper: ToUpperAscii(name); break;
            case kNameLower: ToLowerAscii(name); break;
            case kExtUpper: ToUpperAscii(extension); break;
            case kExtLower: ToLowerAscii(extension); break;
            case kAllUpper: ToUpperAscii(name), ToUpperAscii(extension); break;
            case kAllLower: ToLowerAscii(name), ToLowerAscii(extension); break;
            default: break;
        }
        rows.push_back({n, SafeFileName(name + extension)});
        counter += options.step;
    }
    return rows;
}

std::string RenamePatternProblem(std::string_view name_pattern) {
    // Only emptiness is checked; any other text is accepted.
    if (name_pattern.empty())
        return "The rename pattern is empty: enter one, such as \"*\" for the photo's own name or \"Photo_###\".";
    return {};
}

std::string DefaultNamePattern(std::string_view first_photo_name) {
    const size_t dot = first_photo_name.rfind('.');
    // Without a dot, rfind gives npos and substr keeps the whole name. Example: "IMG_0003.jpg"
    // gives "IMG_0003###".
    return std::string(first_photo_name.substr(0, dot)) + "###";
}

}  // namespace lumetra::batch
