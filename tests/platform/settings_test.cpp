// Setup.ini: the INI rules, every key's default, the data folder and its start-up rules, and reading the
// FTP password of older settings files.

#include <gtest/gtest.h>

#include <optional>

#include "../support/temp_dir.h"
#include "core/base/error.h"
#include "core/platform/credential_store.h"
#include "core/platform/data_dir.h"
#include "core/platform/ini_file.h"
#include "core/platform/legacy_password.h"
#include "core/platform/settings.h"

namespace lumetra::platform {
namespace {

using lumetra::testing::ReadAll;
using lumetra::testing::TempDir;
using lumetra::testing::WriteAll;

// The file text mixes CRLF endings, a comment line, a lower-case section header and a value padded
// with blanks. Reads match section and key names without regard to case and trim the value. A key
// under [Reg] is not found when asked for under [Setup].
TEST(IniFile, SectionsAndKeysIgnoreCaseAndEditsKeepTheRestOfTheFile) {
    TempDir dir;
    WriteAll(dir / "Setup.ini",
             "; kept comment\r\n[setup]\r\nOutputDIR = /photos/out \r\nother=1\r\n[Reg]\r\nFirst=OK\r\n");
    IniFile ini(dir / "Setup.ini");
    EXPECT_EQ(ini.ReadString("Setup", "OutputDir", "x"), "/photos/out");
    EXPECT_EQ(ini.ReadString("SETUP", "outputdir", "x"), "/photos/out");
    EXPECT_EQ(ini.ReadString("Setup", "First", "none"), "none");  // keys belong to their section

    ini.WriteString("Setup", "OutputDir", "/new");
    ini.WriteString("setup", "Added", "v");
    ini.WriteString("Fresh", "Key", "k");
    // After the three writes, every line ends in LF. The replaced key keeps its spelling from the
    // file ("OutputDIR") while losing the blanks around its value. A new key in an existing
    // section goes after that section's last key, before the next header. A new section is
    // appended after a blank line.
    EXPECT_EQ(ReadAll(dir / "Setup.ini"),
              "; kept comment\n[setup]\nOutputDIR=/new\nother=1\nAdded=v\n[Reg]\nFirst=OK\n\n[Fresh]\nKey=k\n");

    // Deleting matches names case-insensitively, as reading does, and leaves the other sections in
    // place.
    ini.DeleteKey("REG", "first");
    EXPECT_FALSE(ini.Find("Reg", "First"));
    EXPECT_EQ(ini.ReadString("Fresh", "KEY", ""), "k");
}

// In this table a bool reads true for any text that ReadInteger accepts as a non-zero integer, and
// false otherwise. ReadInteger accepts surrounding blanks and a leading '+'. A fraction, a word,
// empty text or a number beyond the range of long long each give the default 7.
TEST(IniFile, BooleansAndIntegers) {
    TempDir dir;
    IniFile ini(dir / "Setup.ini");
    struct Case {
        const char* text;
        bool as_bool_default_false;
        long long as_int_default_7;
    };
    const Case cases[] = {{"1", true, 1},   {"0", false, 0},    {"5", true, 5},  {"-1", true, -1},
                          {" 2 ", true, 2}, {"yes", false, 7},  {"", false, 7},  {"1.5", false, 7},
                          {"+3", true, 3},  {"99999999999999999999", false, 7}};
    // Every case overwrites the same key, so each pair of reads sees only that row's text.
    for (const auto& c : cases) {
        ini.WriteString("S", "k", c.text);
        EXPECT_EQ(ini.ReadBool("S", "k", false), c.as_bool_default_false) << c.text;
        EXPECT_EQ(ini.ReadInteger("S", "k", 7), c.as_int_default_7) << c.text;
    }
    // A missing key returns the caller's default, here true.
    EXPECT_TRUE(ini.ReadBool("S", "missing", true));
}

TEST(IniFile, ValueWithLineBreakCannotAddAKey) {
    TempDir dir;
    IniFile ini(dir / "Setup.ini");
    // The value holds CRLF, LF and a lone CR meant to start a new key and a new section.
    ini.WriteString("Setup", "ImageMemo", "line one\r\nFtpHostname=evil.example\n[Reg]\rFirst=OK");
    EXPECT_EQ(ini.ReadString("Setup", "FtpHostname", "none"), "none");
    EXPECT_FALSE(ini.Find("Reg", "First"));
    // The breaks are removed, not replaced by blanks, so the whole value stays on its own line.
    EXPECT_EQ(ini.ReadString("Setup", "ImageMemo", ""), "line oneFtpHostname=evil.example[Reg]First=OK");

    // Names are refused with an Error rather than cleaned like values: empty, holding '=' or
    // brackets, holding a line break, or starting with a blank. This holds both for key names and
    // for section names.
    for (const char* bad : {"", "a=b", "[x]", "a\nb", " lead"}) {
        EXPECT_THROW(ini.WriteString("Setup", bad, "v"), Error) << bad;
        EXPECT_THROW(ini.WriteString(bad, "k", "v"), Error) << bad;
    }
}

TEST(IniFile, Utf8TextRoundTripsAndByteOrderMarkIsSkipped) {
    TempDir dir;
    // The byte order mark before the first header must not become part of the section name, or the
    // key would not be found.
    WriteAll(dir / "Setup.ini", "\xEF\xBB\xBF[Setup]\nImageMemo=Caf\xC3\xA9 \xE5\x86\x99\xE7\x9C\x9F\n");
    IniFile ini(dir / "Setup.ini");
    EXPECT_EQ(ini.ReadString("Setup", "ImageMemo", ""), "Caf\xC3\xA9 \xE5\x86\x99\xE7\x9C\x9F");
}

// No Setup.ini exists yet, so every getter falls back to its built-in default.
TEST(Settings, FreshFolderGivesEveryDefault) {
    TempDir dir;
    Settings s(dir.path());
    EXPECT_EQ(s.DisplayTextSize(), 12);
    EXPECT_EQ(s.GifAnimationOption(), 0);
    EXPECT_TRUE(s.Sound());
    EXPECT_EQ(s.SoundFile(), "");
    // With no sound file set, the shown file is Complete.wav inside the data folder.
    EXPECT_EQ(s.SoundFileShown(), dir.path() / "Complete.wav");
    EXPECT_FALSE(s.ImageMemoCheck());
    EXPECT_EQ(s.ImageMemo(), "");
    EXPECT_EQ(s.OutputDir(), "");
    // With no output folder set, a fixed sub-path ending in '/' is appended to the documents
    // folder passed in.
    EXPECT_EQ(s.OutputDirOrDefault("/home/u/Documents"),
              "/home/u/Documents/FennicPhoto Digital Studio/Lumetra Studio/OutputPic/");
    EXPECT_EQ(s.OutputFormat(), 1);
    EXPECT_EQ(s.FtpHostname(), "");
    EXPECT_EQ(s.FtpPort(), "21");
    EXPECT_EQ(s.FtpUserName(), "");
    EXPECT_EQ(s.FtpDir(), "");
    EXPECT_FALSE(s.FtpTls());
    EXPECT_EQ(s.ScrambledFtpPassword(), "");
    EXPECT_EQ(s.LogoFile(), "");
    EXPECT_EQ(s.OpenPicDir(), "");
    EXPECT_EQ(s.Directory(), "");
    EXPECT_EQ(s.Date(), "2010-02-02");
    EXPECT_EQ(s.UpdateCheckCount(), 0);
    EXPECT_EQ(s.UpdateAddress(), "https://www.fennicphoto.com/update/qz.txt");
    EXPECT_EQ(s.DownloadAddress(), "https://www.fennicphoto.com/products/lumetra-studio/lumetra-studio.exe");
    EXPECT_FALSE(std::filesystem::exists(s.path()));  // reading never creates the file
}

// Two objects on one folder: neither caches values. A write through a, or a file rewritten on disk
// with other key spellings, is seen by b on its next getter call.
TEST(Settings, ValuesAreReadFromTheFileEveryTime) {
    TempDir dir;
    Settings a(dir.path());
    Settings b(dir.path());
    EXPECT_TRUE(a.SetSound(false));
    EXPECT_FALSE(b.Sound());
    WriteAll(a.path(), "[SETUP]\nsound=1\nOUTPUTFORMAT=3\nSoundFile=" + (dir / "ding.wav").string() + "\n");
    EXPECT_TRUE(b.Sound());
    EXPECT_EQ(b.OutputFormat(), 3);
    // A sound file that does not exist shows the data folder's own sound.
    EXPECT_EQ(b.SoundFileShown(), dir.path() / "Complete.wav");
    WriteAll(dir / "ding.wav", "RIFF");
    EXPECT_EQ(b.SoundFileShown(), dir / "ding.wav");
    // The server name given, with its trailing slash, becomes the host of an https address. Only
    // one slash stands before the fixed path.
    EXPECT_TRUE(b.SetUpdateServer("updates.example.org/"));
    EXPECT_EQ(b.UpdateAddress(), "https://updates.example.org/update/qz.txt");
}

// A damaged number reads as its default: the program still starts.
TEST(Settings, NumbersThatAreNotNumbersReadAsTheirDefaults) {
    // OutputFormat's value does not fit in an int. Date_count is the key behind UpdateCheckCount.
    TempDir dir;
    WriteAll(dir / "Setup.ini",
             "[Setup]\nDisplayTextSize=big\nGifAniOption=\nOutputFormat=99999999999\nDate_count=many\nThumbnailSize=900\n");
    Settings s(dir.path());
    EXPECT_EQ(s.ThumbnailSize(), 100);  // outside 60 … 250
    // 180 lies inside the allowed range, so it reads back unchanged.
    ASSERT_TRUE(s.SetThumbnailSize(180));
    EXPECT_EQ(s.ThumbnailSize(), 180);
    EXPECT_EQ(s.DisplayTextSize(), 12);
    EXPECT_EQ(s.GifAnimationOption(), 0);
    EXPECT_EQ(s.OutputFormat(), 1);
    EXPECT_EQ(s.UpdateCheckCount(), 0);
    // Writing a valid value replaces the damaged text.
    ASSERT_TRUE(s.SetOutputFormat(3));
    EXPECT_EQ(s.OutputFormat(), 3);
}

TEST(Settings, EmptiedExifTextIsRefilledButNeverWritten) {
    // Only empty text is replaced by the prompt. WritesImageDescription refuses both empty text
    // and the exact prompt. The prompt without its trailing dots counts as ordinary text and is
    // written.
    EXPECT_EQ(RefillImageMemo(""), "Enter image description here...");
    EXPECT_EQ(RefillImageMemo("(c) me"), "(c) me");
    EXPECT_FALSE(WritesImageDescription(""));
    EXPECT_FALSE(WritesImageDescription(RefillImageMemo("")));
    EXPECT_TRUE(WritesImageDescription("(c) me"));
    EXPECT_TRUE(WritesImageDescription("Enter image description here"));
}

TEST(LegacyPassword, ScrambledValuesOfOlderFiles) {
    // Ten characters: 1 to 7 against the key's digits, 8 to 10 against the filler.
    std::u16string scrambled = u"P";
    const std::u16string pw = u"Photo#2024";
    // i counts from 1 because index 0 of the scrambled text is the leading marker character. i < 8
    // picks a key digit for the first seven characters.
    for (size_t i = 1; i <= pw.size(); ++i)
        scrambled += static_cast<char16_t>(pw[i - 1] ^ (i < 8 ? kLegacyPasswordKey[i - 1] : kLegacyPasswordFiller));
    std::string stored;
    for (const char16_t c : scrambled) {  // the scrambled text is in the BMP: encode as UTF-8 by hand
        if (c < 0x80) {
            stored += static_cast<char>(c);
        } else if (c < 0x800) {
            stored += static_cast<char>(0xC0 | (c >> 6));
            stored += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            stored += static_cast<char>(0xE0 | (c >> 12));
            stored += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            stored += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // The marker plus ten scrambled characters, one UTF-16 unit each.
    EXPECT_EQ(scrambled.size(), 11u);
    EXPECT_EQ(DecodeLegacyFtpPassword(stored), "Photo#2024");
    EXPECT_EQ(EncodeLegacyFtpPassword("Photo#2024"), stored);

    // A marker alone, or nothing, decodes to an empty password rather than an error.
    EXPECT_EQ(DecodeLegacyFtpPassword("P"), "");
    EXPECT_EQ(DecodeLegacyFtpPassword(""), "");
    // Whatever the first character is, it is dropped.
    EXPECT_EQ(DecodeLegacyFtpPassword("X" + stored.substr(1)), "Photo#2024");
    EXPECT_EQ(DecodeLegacyFtpPassword("\xC3\xA9" + stored.substr(1)), "Photo#2024");
    // Round trip of non-ASCII text that is longer than the ten-character sample.
    EXPECT_EQ(DecodeLegacyFtpPassword(EncodeLegacyFtpPassword("p\xC3\xA4ss w\xC3\xB6rter lang")),
              "p\xC3\xA4ss w\xC3\xB6rter lang");
    // Bytes after the marker that are not valid UTF-8 raise an Error.
    EXPECT_THROW(DecodeLegacyFtpPassword("P\xFF\xFE"), Error);
}

// A keyring in memory, or one that cannot be reached.
class FakeStore : public CredentialStore {
public:
    // With available false, Load and Store throw KeyringUnavailable. Clear never throws.
    bool available = true;
    // nullopt stands for a keyring holding no password.
    std::optional<std::string> stored;
    std::optional<std::string> LoadFtpPassword() override {
        if (!available) throw KeyringUnavailable("no keyring");
        return stored;
    }
    void StoreFtpPassword(std::string_view pw, std::string_view) override {
        if (!available) throw KeyringUnavailable("no keyring");
        stored = std::string(pw);
    }
    void ClearFtpPassword() override { stored.reset(); }
};

// The keyring is asked first. When it holds nothing or cannot be reached, the scrambled value in
// the file is decoded. Once the keyring holds a password, it wins over the file.
TEST(FtpAccountSettings, PasswordComesFromTheKeyringThenFromAnOlderFile) {
    TempDir dir;
    Settings s(dir.path());
    FakeStore store;
    // Neither source holds a password, so the result is an empty string, not an error.
    EXPECT_EQ(ReadFtpPassword(s, store), "");
    IniFile(s.path()).WriteString("Setup", "Ftppassword", EncodeLegacyFtpPassword("oldSecret"));
    EXPECT_EQ(ReadFtpPassword(s, store), "oldSecret");
    store.available = false;
    EXPECT_EQ(ReadFtpPassword(s, store), "oldSecret");
    store.available = true;
    store.stored = "fromKeyring";
    EXPECT_EQ(ReadFtpPassword(s, store), "fromKeyring");
}

TEST(FtpAccountSettings, SavingNeverPutsThePasswordInTheFile) {
    TempDir dir;
    Settings s(dir.path());
    IniFile(s.path()).WriteString("Setup", "Ftppassword", EncodeLegacyFtpPassword("oldSecret"));
    FtpAccountFields fields{"ftp.example.org", "2121", "anna", "/web/photos", true};

    FakeStore store;
    // On success the password goes only to the keyring, the scrambled file value is emptied, and
    // the other four fields are written to the file.
    EXPECT_EQ(SaveFtpAccount(s, store, fields, "n3w-Secret"), PasswordSaved::kStored);
    EXPECT_EQ(store.stored, "n3w-Secret");
    const std::string text = ReadAll(s.path());
    EXPECT_EQ(text.find("n3w-Secret"), std::string::npos);
    EXPECT_EQ(s.ScrambledFtpPassword(), "");
    const auto back = ReadFtpAccountFields(s);
    EXPECT_EQ(back.host, "ftp.example.org");
    EXPECT_EQ(back.port, "2121");
    EXPECT_EQ(back.user, "anna");
    EXPECT_EQ(back.dir, "/web/photos");
    EXPECT_TRUE(back.tls);

    FakeStore none;
    none.available = false;
    // Host and user match the saved account, so the result is kNoKeyring. Even without a keyring,
    // the new password is not written to the file.
    EXPECT_EQ(SaveFtpAccount(s, none, fields, "other-Secret"), PasswordSaved::kNoKeyring);  // same login
    EXPECT_EQ(ReadAll(s.path()).find("other-Secret"), std::string::npos);
}

TEST(DataFolder, FirstStartMakesTheSubFoldersLaterStartsLeaveThemAlone) {
    TempDir dir;
    const auto docs = dir / "Documents";
    // A nested data folder is created under the documents folder, together with each entry of
    // kDataSubFolders.
    auto first = PrepareDataDir(docs, dir / "program");
    EXPECT_TRUE(first.created);
    EXPECT_FALSE(first.fallback);
    EXPECT_EQ(first.dir, docs / "FennicPhoto Digital Studio" / "Lumetra Studio" / "");
    EXPECT_EQ(first.dir.string().back(), '/');
    for (const auto sub : kDataSubFolders) EXPECT_TRUE(std::filesystem::is_directory(first.dir / sub)) << sub;

    std::filesystem::remove(first.dir / "Pattern");
    // The data folder already exists, so created is false and the removed sub-folder is not made
    // again.
    auto second = PrepareDataDir(docs, dir / "program");
    EXPECT_FALSE(second.created);
    EXPECT_EQ(second.dir, first.dir);
    EXPECT_FALSE(std::filesystem::exists(first.dir / "Pattern"));
}

TEST(DataFolder, FolderThatCannotBeMadeFallsBackToTheProgramFolder) {
    TempDir dir;
    // A regular file at the documents path blocks the folder from being created.
    WriteAll(dir / "Documents", "a file where the folder should be");
    std::filesystem::create_directory(dir / "program");
    auto info = PrepareDataDir(dir / "Documents", dir / "program");
    EXPECT_TRUE(info.fallback);
    // The fallback is the program folder, with a trailing separator. Settings written there create
    // Setup.ini in it.
    EXPECT_EQ(info.dir, dir / "program" / "");
    Settings s(info.dir);
    EXPECT_TRUE(s.SetOutputFormat(4));
    EXPECT_TRUE(std::filesystem::exists(dir / "program" / "Setup.ini"));
}

TEST(DataFolder, DocumentsFolderFromUserDirs) {
    const std::string home = "/home/u";
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    };
    // Only a double-quoted XDG_DOCUMENTS_DIR value is accepted, with a trailing CR stripped. $HOME
    // expands only as a whole name, followed by '/' or the closing quote. An escaped quote is kept
    // as a quote. Relative, unquoted, other keys or empty text give nullopt.
    const Case cases[] = {
        {"# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "/home/u/Dokumente"},
        {"XDG_DOCUMENTS_DIR=\"/data/docs\"\r\n", "/data/docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/My\\\"Docs\"", "/home/u/My\"Docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME\"", "/home/u"},
        {"XDG_DOCUMENTS_DIR=\"relative/docs\"", std::nullopt},
        {"XDG_DOCUMENTS_DIR=$HOME/unquoted", std::nullopt},
        {"XDG_DOCUMENTS_DIR=\"$HOMEX/x\"", std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = ParseUserDirsDocuments(c.text, home);
        if (c.expected) {
            ASSERT_TRUE(got) << c.text;
            EXPECT_EQ(got->string(), *c.expected) << c.text;
        } else {
            EXPECT_FALSE(got) << c.text;
        }
    }
}

TEST(StartRules, IntroductionIsAskedForOnce) {
    TempDir dir;
    Settings s(dir.path());
    // With no [Reg] First key, nothing is pending.
    EXPECT_FALSE(TakeIntroPending(s));
    WriteAll(s.path(), "[reg]\nfirst=OK\n[Setup]\nSound=0\n");
    // The first call sees First=OK, reports true and clears the flag, so the second call is false.
    // Sound in [Setup] is left as it was.
    EXPECT_TRUE(TakeIntroPending(s));
    EXPECT_FALSE(TakeIntroPending(s));
    EXPECT_FALSE(s.Sound());
    WriteAll(s.path(), "[Reg]\nFirst=ok\n");  // only "OK" asks for it
    EXPECT_FALSE(TakeIntroPending(s));
}

TEST(StartRules, AutomaticUpdateCheckRunsOnTheFirstStartOfADay) {
    TempDir dir;
    Settings s(dir.path());
    // The stored date differs from the date given, so the check is due. The call stores that date
    // and resets the counter.
    EXPECT_TRUE(DailyUpdateCheckDue(s, "2026-03-01"));
    EXPECT_EQ(s.Date(), "2026-03-01");
    EXPECT_EQ(s.UpdateCheckCount(), 0);
    // A second start on the same date is not due.
    EXPECT_FALSE(DailyUpdateCheckDue(s, "2026-03-01"));
    EXPECT_TRUE(DailyUpdateCheckDue(s, "2026-03-02"));
    // A date in the future, or any other text, differs from today just the same.
    s.SetDate("2099-12-31");
    EXPECT_TRUE(DailyUpdateCheckDue(s, "2026-03-02"));
    s.SetDate("garbage");
    EXPECT_TRUE(DailyUpdateCheckDue(s, "2026-03-02"));
    // A counter left above 0 (an interrupted start) makes the check due even on the same day.
    s.SetUpdateCheckCount(3);
    // A non-zero counter forces the check and is reset to 0.
    EXPECT_TRUE(DailyUpdateCheckDue(s, "2026-03-02"));
    EXPECT_EQ(s.UpdateCheckCount(), 0);
    // The date is ten characters long, in year-month-day form with dashes.
    EXPECT_EQ(TodayIsoDate().size(), 10u);
}

TEST(SessionState, PhotoListKeepsEveryPathExactlyThroughTheFile) {
    TempDir dir;
    Settings s(dir.path());
    EXPECT_TRUE(s.PhotoList().empty());
    // Names the INI file would otherwise trim, cut or split: blanks at either end, line breaks, the list's
    // own separator and escape character, bytes that are not UTF-8, and a ';' that starts a comment line.
    const std::vector<std::string> paths = {
        "/photos/a.jpg", " /lead and trail blanks.jpg ", "/two\nlines\r.jpg", "/50% off|sale.jpg",
        std::string("/latin1-\xE9t\xE9.jpg"), ";/semicolon.jpg", "/tab\there=.jpg", "/ünïcödé 📷.jpg"};
    ASSERT_TRUE(s.SetPhotoList(paths));
    s.SetSound(false);  // a later write of another key keeps the list
    EXPECT_EQ(s.PhotoList(), paths);
    // No raw CR reaches the file, so the CR inside a path was stored escaped.
    EXPECT_EQ(ReadAll(s.path()).find('\r'), std::string::npos);

    // An empty list, and empty names, store nothing.
    ASSERT_TRUE(s.SetPhotoList({"", "/x.png", ""}));
    // The empty names are dropped and the one real path survives.
    EXPECT_EQ(s.PhotoList(), std::vector<std::string>{"/x.png"});
    ASSERT_TRUE(s.SetPhotoList({}));
    EXPECT_TRUE(s.PhotoList().empty());
}

TEST(SessionState, HandEditedPhotoListReadsWhatItCan) {
    struct Case {
        const char* stored;
        std::vector<std::string> read;
    };
    const Case cases[] = {
        {"/a.jpg||/b.jpg|", {"/a.jpg", "/b.jpg"}},  // empty entries are passed over
        {"/100%.jpg", {"/100%.jpg"}},                 // a '%' that starts no escape stays
        {"/x%2", {"/x%2"}},                           // nor one cut short at the end
        {"/x%zz.jpg", {"/x%zz.jpg"}},
        {"/%41%7c.jpg", {"/A|.jpg"}},                 // both letter cases of hex digits
    };
    for (const Case& c : cases) EXPECT_EQ(SplitPathList(c.stored), c.read) << c.stored;
}

}  // namespace
}  // namespace lumetra::platform
