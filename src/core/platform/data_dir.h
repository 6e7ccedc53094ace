#pragma once
// The per-user data folder: where Setup.ini lives, with the sub-folders the program offers by default.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumetra::platform {

class Settings;

// The five sub-folders made together with the data folder on the very first start.
inline constexpr std::string_view kDataSubFolders[] = {"Example", "Pattern", "Texture", "OutputPic", "MyPhoto"};

// The Documents folder from XDG_DOCUMENTS_DIR in $XDG_CONFIG_HOME/user-dirs.dirs (~/.config by default);
// $HOME/Documents when that file does not name one.
std::filesystem::path DocumentsFolder();

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs text, with "$HOME" expanded; nullopt when the text
// does not set it or sets it to something that is neither absolute nor under $HOME.
std::optional<std::filesystem::path> ParseUserDirsDocuments(std::string_view text, std::string_view home);

// The folder of the running executable.
std::filesystem::path ProgramFolder();

// The folder that holds the program's own pictures ("Example", "Texture", "Pattern"): $LUMETRA_DATA_DIR when
// set, else share/lumetra-studio beside an installed program, else the source tree's data folder.
std::filesystem::path ProgramDataFolder();

// Documents + "FennicPhoto Digital Studio/Lumetra Studio/" (ends in a separator).
std::filesystem::path DataDirUnder(const std::filesystem::path& documents);

struct DataDirInfo {
    std::filesystem::path dir;  // always ends in a separator
    bool created = false;       // made on this start, with its sub-folders
    bool fallback = false;      // the preferred folder could not be made; `dir` is the fallback
};

// Makes sure the data folder exists. A folder made now gets its five sub-folders; an existing one is left
// as it is (a sub-folder the user deleted is not brought back). When the folder cannot be made, the
// fallback folder (the program's own folder, normally) is used instead, silently.
DataDirInfo PrepareDataDir(const std::filesystem::path& documents, const std::filesystem::path& fallback);

// The data folder as the programs use it: PrepareDataDir(DocumentsFolder(), ProgramFolder()).dir.
std::filesystem::path DataDir();

// Reads [Reg] First: "OK" asks for the introduction once per installation, so the key is deleted at once.
bool TakeIntroPending(Settings& settings);

// The once-a-day rule of the automatic update check: when `today` ("YYYY-MM-DD") differs from Date, the
// counter goes up and today is stored; a counter above 0 is reset to 0 and the check is due.
bool DailyUpdateCheckDue(Settings& settings, std::string_view today);

// Today's local date as "YYYY-MM-DD".
std::string TodayIsoDate();

}  // namespace lumetra::platform
