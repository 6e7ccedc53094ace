#pragma once
// Typed access to every key of Setup.ini. Each call opens the file, reads or writes its key and closes it
// again: nothing is cached, so a value written by one window is what the next reader sees.
//
// Reads never fail on a missing file or key: they give the key's default. A number the file holds as
// something else (damaged, edited by hand) also reads as its default, so a bad value never keeps the program
// from starting. Writes return false when the file cannot be written; callers that report nothing (the
// settings window, the end of a batch run) may ignore that.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/ini_file.h"

namespace lumetra::platform {

inline constexpr std::string_view kSetupSection = "Setup";
// What the EXIF text box holds whenever it is emptied. It is saved like any text but never written into a
// photo (WritesImageDescription).
inline constexpr std::string_view kImageMemoPlaceholder = "Enter image description here...";
// Base addresses of the maker's update and download servers (scheme and host); the paths are fixed.
inline constexpr std::string_view kDefaultUpdateServer = "https://www.fennicphoto.com";
inline constexpr std::string_view kDefaultDownloadServer = "https://www.fennicphoto.com";
inline constexpr std::string_view kUpdateFilePath = "/update/qz.txt";
inline constexpr std::string_view kDownloadPath = "/products/lumetra-studio/lumetra-studio.exe";

// The text the EXIF box shows for a given text: the placeholder in place of an empty one.
std::string RefillImageMemo(std::string_view text);

// Whether a description is written into a photo's ImageDescription and Copyright: not when it is empty or
// still the EXIF box's placeholder, which leave the photo's own tags as they are.
bool WritesImageDescription(std::string_view text);

// A list of paths as one settings value: '|' between paths, and every byte that the INI file would drop or
// trim (controls, blanks), '%' and '|' written as %XX. Any byte sequence survives the round trip; empty
// paths are left out.
std::string JoinPathList(const std::vector<std::string>& paths);
std::vector<std::string> SplitPathList(std::string_view text);

class Settings {
public:
    // `data_dir` is the data folder; the file is data_dir/Setup.ini.
    explicit Settings(const std::filesystem::path& data_dir);

    IniFile ini() const { return IniFile(path_); }
    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& data_dir() const { return data_dir_; }

    int DisplayTextSize() const;  // "12"
    bool SetDisplayTextSize(int v);
    int GifAnimationOption() const;  // "0": 0 Adaptive, 1 Optimize, 2 Color Jitter
    bool SetGifAnimationOption(int v);
    // What turning a JPEG photo does when its size does not allow a lossless turn: 0 encode it again,
    // 1 change only its EXIF orientation, 2 drop the partial edge blocks. Not in older files.
    int JpegPartialBlocks() const;  // "0"
    bool SetJpegPartialBlocks(int v);
    // Photos composed at once by a batch run: the number of cores when missing or outside 1 … kMaxWorkers.
    // Not in older files.
    static constexpr int kMaxWorkers = 64;
    static int DefaultWorkers();
    int Workers() const;
    bool SetWorkers(int v);
    bool Sound() const;  // true
    bool SetSound(bool v);
    std::string SoundFile() const;  // ""
    bool SetSoundFile(std::string_view v);
    // The sound file as the settings window shows it: SoundFile, or DataDir + "Complete.wav" when that is
    // empty or not an existing file.
    std::filesystem::path SoundFileShown() const;
    bool ImageMemoCheck() const;  // false
    bool SetImageMemoCheck(bool v);
    std::string ImageMemo() const;  // ""
    bool SetImageMemo(std::string_view v);

    std::string OutputDir() const;  // ""
    // OutputDir, or the Documents folder's "OutputPic" folder of the data folder layout when it is empty.
    std::filesystem::path OutputDirOrDefault(const std::filesystem::path& documents) const;
    bool SetOutputDir(std::string_view v);
    bool SetOutputOption(std::string_view v);  // written "1" after every run, never read
    int OutputFormat() const;  // "1" (JPEG)
    bool SetOutputFormat(int v);

    std::string FtpHostname() const;  // ""
    bool SetFtpHostname(std::string_view v);
    std::string FtpPort() const;  // "21"
    bool SetFtpPort(std::string_view v);
    std::string FtpUserName() const;  // ""
    bool SetFtpUserName(std::string_view v);
    std::string FtpDir() const;  // ""
    bool SetFtpDir(std::string_view v);
    // FTP over explicit TLS (FTPS) with verified certificates. Off for accounts stored before it existed.
    bool FtpTls() const;  // false
    bool SetFtpTls(bool v);
    std::string ScrambledFtpPassword() const;  // "": the scrambled password of older files (legacy_password.h)
    bool ClearScrambledFtpPassword();

    std::string LogoFile() const;  // ""
    bool SetLogoFile(std::string_view v);
    std::string OpenPicDir() const;  // ""
    bool SetOpenPicDir(std::string_view v);
    std::string Directory() const;  // ""
    bool SetDirectory(std::string_view v);

    // The photo list of the last session, in list order, as the system spells the paths (bytes kept).
    std::vector<std::string> PhotoList() const;  // empty
    bool SetPhotoList(const std::vector<std::string>& paths);
    // The main window's place, size and state as the desktop program saved them (an opaque text).
    std::string MainWindowGeometry() const;  // ""
    bool SetMainWindowGeometry(std::string_view v);
    // The photo grid's thumbnail size in percent of the usual 140 × 105: 100 when missing or outside 60 … 250.
    int ThumbnailSize() const;
    bool SetThumbnailSize(int percent);

    std::string Date() const;  // "2010-02-02"
    bool SetDate(std::string_view v);
    long long UpdateCheckCount() const;  // 0; text that is not a number reads as 0
    bool SetUpdateCheckCount(long long v);

    std::string UpdateServer() const;  // kDefaultUpdateServer
    bool SetUpdateServer(std::string_view v);
    std::string DownloadServer() const;  // kDefaultDownloadServer
    bool SetDownloadServer(std::string_view v);
    std::string UpdateAddress() const;    // UpdateServer + kUpdateFilePath
    std::string DownloadAddress() const;  // DownloadServer + kDownloadPath

private:
    std::string Get(std::string_view key, std::string_view def) const;
    bool Put(std::string_view key, std::string_view value);
    int GetNumber(std::string_view key, int def) const;

    std::filesystem::path data_dir_;
    std::filesystem::path path_;
};

}  // namespace lumetra::platform
