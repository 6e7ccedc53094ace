/*
 * Implements the Setup.ini accessors. Every getter and setter goes through Get, Put or GetNumber,
 * or reads the IniFile from ini() directly, and always in the Setup section. Numeric getters fall
 * back to their defaults on unreadable or out-of-range values, and setters turn a thrown Error
 * into false. Photo lists are stored through JoinPathList and SplitPathList. Server addresses are
 * built by JoinAddress from a stored base and a fixed path.
 */
#include "core/platform/settings.h"

#include <algorithm>
#include <limits>
#include <system_error>
#include <thread>

#include "core/base/error.h"
#include "core/platform/data_dir.h"

namespace lumetra::platform {

namespace fs = std::filesystem;

// An empty text becomes the placeholder; any other text comes back unchanged, including one
// already equal to the placeholder.
std::string RefillImageMemo(std::string_view text) {
    return text.empty() ? std::string(kImageMemoPlaceholder) : std::string(text);
}

// The comparison is exact, so a description that differs from the placeholder only in case or
// spacing is written.
bool WritesImageDescription(std::string_view text) { return !text.empty() && text != kImageMemoPlaceholder; }

namespace {
constexpr char kPathSeparator = '|';

// Bytes up to 0x20 cover tab, CR, LF and space, and 0x7F is DEL. Bytes from 0x80 up pass through
// raw, so UTF-8 paths stay readable in the file.
bool EscapedInPathList(unsigned char c) { return c <= 0x20 || c == 0x7F || c == '%' || c == kPathSeparator; }

// Gives the value of one hexadecimal digit in either case, or -1; SplitPathList uses the -1 to
// tell an escape from a stray '%'.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

std::string JoinPathList(const std::vector<std::string>& paths) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const std::string& path : paths) {
        // Skipping empty paths keeps two separators from ever standing together, and SplitPathList
        // would drop such an empty path anyway.
        if (path.empty()) continue;
        if (!text.empty()) text += kPathSeparator;
        for (const char ch : path) {
            const auto c = static_cast<unsigned char>(ch);
            if (EscapedInPathList(c)) {
                text += '%';
                // The high nibble comes first, then the low one. A space (0x20) becomes "%20", '|'
                // (0x7C) becomes "%7C" and '%' becomes "%25", so no raw '%' or '|' from a path
                // reaches the text.
                text += kHex[c >> 4];
                text += kHex[c & 15];
            } else {
                text += ch;
            }
        }
    }
    return text;
}

std::vector<std::string> SplitPathList(std::string_view text) {
    std::vector<std::string> paths;
    std::string path;
    // Ends the current path. Empty ones, as from "||" or a leading or trailing '|', are dropped.
    auto finish = [&] {
        if (!path.empty()) paths.push_back(std::move(path));
        path.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == kPathSeparator) {
            finish();
        } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            // "%7C" gives 7*16+12 = 124, which is '|'. The '|' is added to the path rather than
            // splitting it, and i skips the two digits.
            path += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            path += c;  // a stray '%' (a hand-edited file) stays as it is
        }
    }
    finish();
    return paths;
}

// Keeps the folder for SoundFileShown and derives the file path once; nothing is read here.
Settings::Settings(const fs::path& data_dir) : data_dir_(data_dir), path_(data_dir / "Setup.ini") {}

std::string Settings::Get(std::string_view key, std::string_view def) const {
    return ini().ReadString(kSetupSection, key, def);
}

// Only Error is caught, so any other exception from the write still reaches the caller.
bool Settings::Put(std::string_view key, std::string_view value) {
    try {
        ini().WriteString(kSetupSection, key, value);
        return true;
    } catch (const Error&) {
        return false;
    }
}

int Settings::GetNumber(std::string_view key, int def) const {
    // The default is passed in as text, so a missing key parses back to it. A value
    // ParseIniInteger rejects, or one outside int's range such as 3000000000, also gives def.
    const auto v = ParseIniInteger(Get(key, std::to_string(def)));
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return def;
    return static_cast<int>(*v);
}

int Settings::DisplayTextSize() const { return GetNumber("DisplayTextSize", 12); }
bool Settings::SetDisplayTextSize(int v) { return Put("DisplayTextSize", std::to_string(v)); }
int Settings::GifAnimationOption() const { return GetNumber("GifAniOption", 0); }
bool Settings::SetGifAnimationOption(int v) { return Put("GifAniOption", std::to_string(v)); }
int Settings::JpegPartialBlocks() const { return GetNumber("JpegPartialBlocks", 0); }
bool Settings::SetJpegPartialBlocks(int v) { return Put("JpegPartialBlocks", std::to_string(v)); }
// hardware_concurrency may report 0 when unknown, and the clamp turns that into 1; a 128-core
// machine gets 64.
int Settings::DefaultWorkers() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(kMaxWorkers))); }
int Settings::Workers() const {
    const long long v = ini().ReadInteger(kSetupSection, "Workers", DefaultWorkers());
    // A stored 0 or 100 is replaced by the default, not clamped to the nearest limit.
    return v >= 1 && v <= kMaxWorkers ? int(v) : DefaultWorkers();
}
bool Settings::SetWorkers(int v) { return Put("Workers", std::to_string(v)); }
int Settings::ThumbnailSize() const {
    const long long v = ini().ReadInteger(kSetupSection, "ThumbnailSize", 100);
    // Out-of-range values are not clamped: a stored 300 reads as 100, not 250.
    return v >= 60 && v <= 250 ? int(v) : 100;
}
bool Settings::SetThumbnailSize(int percent) { return Put("ThumbnailSize", std::to_string(percent)); }
bool Settings::Sound() const { return ini().ReadBool(kSetupSection, "Sound", true); }
bool Settings::SetSound(bool v) { return Put("Sound", v ? "1" : "0"); }
std::string Settings::SoundFile() const { return Get("SoundFile", ""); }
bool Settings::SetSoundFile(std::string_view v) { return Put("SoundFile", v); }

fs::path Settings::SoundFileShown() const {
    const std::string sound = SoundFile();
    std::error_code ec;
    // The error_code overload keeps a failed check from throwing; any failure shows the data
    // folder's Complete.wav instead.
    if (!sound.empty() && fs::is_regular_file(sound, ec)) return sound;
    return data_dir_ / "Complete.wav";
}

bool Settings::ImageMemoCheck() const { return ini().ReadBool(kSetupSection, "ImageMemoCheck", false); }
bool Settings::SetImageMemoCheck(bool v) { return Put("ImageMemoCheck", v ? "1" : "0"); }
std::string Settings::ImageMemo() const { return Get("ImageMemo", ""); }
bool Settings::SetImageMemo(std::string_view v) { return Put("ImageMemo", v); }

std::string Settings::OutputDir() const { return Get("OutputDir", ""); }
fs::path Settings::OutputDirOrDefault(const fs::path& documents) const {
    const std::string dir = OutputDir();
    if (!dir.empty()) return dir;
    // The final empty element adds a trailing separator, so the folder is named as
    // ".../OutputPic/".
    return DataDirUnder(documents) / "OutputPic" / "";
}
bool Settings::SetOutputDir(std::string_view v) { return Put("OutputDir", v); }
bool Settings::SetOutputOption(std::string_view v) { return Put("OutputOption", v); }
int Settings::OutputFormat() const { return GetNumber("OutputFormat", 1); }
bool Settings::SetOutputFormat(int v) { return Put("OutputFormat", std::to_string(v)); }

std::string Settings::FtpHostname() const { return Get("FtpHostname", ""); }
bool Settings::SetFtpHostname(std::string_view v) { return Put("FtpHostname", v); }
std::string Settings::FtpPort() const { return Get("FtpPort", "21"); }
bool Settings::SetFtpPort(std::string_view v) { return Put("FtpPort", v); }
std::string Settings::FtpUserName() const { return Get("Ftpusername", ""); }
bool Settings::SetFtpUserName(std::string_view v) { return Put("Ftpusername", v); }
std::string Settings::FtpDir() const { return Get("FtpDir", ""); }
bool Settings::SetFtpDir(std::string_view v) { return Put("FtpDir", v); }
bool Settings::FtpTls() const { return ini().ReadBool(kSetupSection, "FtpTls", false); }
bool Settings::SetFtpTls(bool v) { return Put("FtpTls", v ? "1" : "0"); }
std::string Settings::ScrambledFtpPassword() const { return Get("Ftppassword", ""); }
bool Settings::ClearScrambledFtpPassword() {
    // When the key is absent the file is left untouched and the call succeeds. Otherwise the value
    // is emptied; the key is not removed.
    if (!ini().Find(kSetupSection, "Ftppassword")) return true;
    return Put("Ftppassword", "");
}

std::string Settings::LogoFile() const { return Get("logo", ""); }
bool Settings::SetLogoFile(std::string_view v) { return Put("logo", v); }
std::string Settings::OpenPicDir() const { return Get("OpenPicDir", ""); }
bool Settings::SetOpenPicDir(std::string_view v) { return Put("OpenPicDir", v); }
std::string Settings::Directory() const { return Get("Directory", ""); }
bool Settings::SetDirectory(std::string_view v) { return Put("Directory", v); }

std::vector<std::string> Settings::PhotoList() const { return SplitPathList(Get("PhotoList", "")); }
bool Settings::SetPhotoList(const std::vector<std::string>& paths) { return Put("PhotoList", JoinPathList(paths)); }
std::string Settings::MainWindowGeometry() const { return Get("MainWindowGeometry", ""); }
bool Settings::SetMainWindowGeometry(std::string_view v) { return Put("MainWindowGeometry", v); }

std::string Settings::Date() const { return Get("Date", "2010-02-02"); }
bool Settings::SetDate(std::string_view v) { return Put("Date", v); }
long long Settings::UpdateCheckCount() const { return ini().ReadInteger(kSetupSection, "Date_count", 0); }
bool Settings::SetUpdateCheckCount(long long v) { return Put("Date_count", std::to_string(v)); }

std::string Settings::UpdateServer() const { return Get("UpdateServer", kDefaultUpdateServer); }
bool Settings::SetUpdateServer(std::string_view v) { return Put("UpdateServer", v); }
std::string Settings::DownloadServer() const { return Get("DownloadServer", kDefaultDownloadServer); }
bool Settings::SetDownloadServer(std::string_view v) { return Put("DownloadServer", v); }

namespace {
std::string JoinAddress(std::string base, std::string_view path) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (base.find("://") == std::string::npos) base = "https://" + base;
    return base + std::string(path);
}
}  // namespace

std::string Settings::UpdateAddress() const { return JoinAddress(UpdateServer(), kUpdateFilePath); }
std::string Settings::DownloadAddress() const { return JoinAddress(DownloadServer(), kDownloadPath); }

}  // namespace lumetra::platform
