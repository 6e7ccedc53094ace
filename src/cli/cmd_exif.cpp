// lumetra exif: show a photo's file information and EXIF fields, and change the editable ones.

#include <clocale>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/command.h"
#include "core/base/error.h"
#include "core/base/printable_text.h"
#include "core/source_edit/exif_editor.h"

namespace lumetra::cli {
namespace {

constexpr const char* kUsageText =
    "Usage: lumetra exif [--set NAME=VALUE]... [--] FILE\n"
    "Shows the photo's information and EXIF fields; fields marked * are read-only. Each --set changes\n"
    "one field (names as shown, such as Model or \"XP Title\"); the new values are written into the JPEG\n"
    "without re-encoding its picture. An empty value removes the field. Numbers use the decimal\n"
    "separator of the current locale.\n";

// The user's locale, for numbers shown and typed.
source_edit::NumberFormat LocaleNumbers() {
    // Starts from NumberFormat's defaults, which are kept when the user's locale cannot be set.
    source_edit::NumberFormat f;
    if (std::setlocale(LC_NUMERIC, "")) {
        const std::lconv* lc = std::localeconv();
        // Only a one-character decimal point is taken; an empty or longer one leaves the default
        // in place.
        if (lc->decimal_point && lc->decimal_point[0] && !lc->decimal_point[1]) f.decimal_separator = lc->decimal_point[0];
        // The thousands separator may be several bytes long and is copied whole.
        if (lc->thousands_sep && lc->thousands_sep[0]) f.thousands_separator = lc->thousands_sep;
        // LC_NUMERIC is set back to C afterwards, so the rest of the process formats and parses
        // numbers with a point.
        std::setlocale(LC_NUMERIC, "C");
    }
    return f;
}

int Exif(const std::vector<std::string>& args) {
    std::string file;
    std::vector<std::pair<std::string, std::string>> sets;
    bool only_file = false;  // after "--" the next argument is the file, whatever its name
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (only_file) {
            if (!file.empty()) return ReportUsageError("exif", "one file at a time");
            file = a;
            continue;
        }
        if (a == "--") {
            only_file = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            std::cout << kUsageText << kExitStatusHelp;
            return kOk;
        }
        // Both "--set NAME=VALUE" and "--set=NAME=VALUE" are accepted; substr(6) drops the
        // "--set=" prefix.
        if (a == "--set" || a.rfind("--set=", 0) == 0) {
            std::string assignment;
            if (a == "--set") {
                if (i + 1 >= args.size()) return ReportUsageError("exif", "--set needs NAME=VALUE");
                assignment = args[++i];
            } else {
                assignment = a.substr(6);
            }
            const size_t eq = assignment.find('=');
            // Only the first '=' splits the assignment, so Comment=a=b sets Comment to "a=b". An
            // empty name is refused, but an empty value is kept.
            if (eq == std::string::npos || eq == 0)
                return ReportUsageError("exif", "--set needs NAME=VALUE, not '" + assignment + "'");
            sets.emplace_back(assignment.substr(0, eq), assignment.substr(eq + 1));
            continue;
        }
        // Before "--", anything that starts with '-' (a lone "-" too) is refused, and so is a
        // second file.
        if (a.rfind("-", 0) == 0 || !file.empty())
            return ReportUsageError("exif", "unexpected argument '" + a + "'");
        file = a;
    }
    if (file.empty()) return ReportUsageError("exif", "no file given");

    const source_edit::NumberFormat numbers = LocaleNumbers();
    try {
        source_edit::ExifParameters p = source_edit::ReadParameters(file, numbers);
        if (sets.empty()) {
            // Names are padded to 32 columns so the values line up, and a longer name is printed
            // whole. The first row is not printed.
            for (size_t i = 1; i < p.rows.size(); ++i) {
                std::string name = p.rows[i].name;
                if (name.size() < 32) name.resize(32, ' ');
                std::cout << Printable(name) << ' ' << Printable(p.rows[i].value) << '\n';
            }
            return kOk;
        }
        // Listing works on a photo without EXIF; only an edit needs it.
        if (!p.has_exif) {
            std::cerr << Printable(file) << ": the photo holds no EXIF data to edit.\n";
            return kSomeFailed;
        }
        // Every change is made in memory first, so an unknown or read-only name stops with kUsage
        // before anything is written. A name given twice keeps its last value.
        for (const auto& [name, value] : sets) {
            source_edit::ExifRow* row = p.find(name);
            if (!row) {
                std::cerr << "No field named '" << Printable(name) << "'.\n";
                return kUsage;
            }
            if (!row->editable) {
                std::cerr << "The field '" << source_edit::FieldName(row->name) << "' is read-only.\n";
                return kUsage;
            }
            row->value = value;
        }
        // All fields are written in one call; changed_fields gives the count reported as "1 field"
        // or "N fields".
        const source_edit::WriteOutcome w = source_edit::WriteParameters(p, numbers);
        std::cout << Printable(file) << ": " << w.changed_fields << (w.changed_fields == 1 ? " field" : " fields")
                  << " written\n";
        return kOk;
    } catch (const Error& e) {
        std::cerr << Printable(file) << ": " << Printable(e.what()) << '\n';
        return kSomeFailed;
    }
}

}  // namespace

LUMETRA_COMMAND("exif", "show or edit a photo's EXIF fields", Exif);

}  // namespace lumetra::cli
