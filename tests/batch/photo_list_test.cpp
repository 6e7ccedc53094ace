// The photo list: what is added and what is skipped (and why), the duplicate check by the file itself, ids
// that survive sorting and removing, the list's sort orders and refreshing one photo.

#include "core/batch/photo_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "../support/temp_dir.h"
#include "core/codecs/encode.h"

namespace lumetra::batch {
namespace {

namespace fs = std::filesystem;
using lumetra::testing::TempDir;

// Writes a blank w x h bitmap as PNG, so the list probes real picture dimensions.
void WritePng(const fs::path& p, int w, int h) {
    Bitmap pic(w, h);
    const auto bytes = codecs::EncodePng(pic, codecs::Depth::TrueColor, 0, 0);
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Names in the list's current order, for comparing orders.
std::vector<std::string> Names(const PhotoList& list) {
    std::vector<std::string> names;
    for (const auto& e : list.entries()) names.push_back(e.name);
    return names;
}

// Duplicates are judged by the file a path reaches, not by its text. A symlink and a path through
// . and .. both reach IMG.png, while img.png is a separate file on a case-sensitive file system.
TEST(PhotoList, DuplicatesAreTheSameFileNotTheSameLetters) {
    TempDir dir;
    WritePng(dir / "IMG.png", 4, 3);
    WritePng(dir / "img.png", 4, 3);
    fs::create_symlink(dir / "IMG.png", dir / "link.png");
    fs::create_directories(dir / "sub");
    PhotoList list;
    EXPECT_TRUE(list.AddFile(dir / "IMG.png"));
    EXPECT_TRUE(list.AddFile(dir / "img.png")) << "letter case makes another file on Linux";
    std::string why;
    EXPECT_FALSE(list.AddFile(dir / "link.png", &why)) << "a link to a photo in the list";
    EXPECT_EQ(why, "already in the list");
    // The . and .. steps resolve back to IMG.png, so this is a duplicate too.
    EXPECT_FALSE(list.AddFile(dir / "." / "sub" / ".." / "IMG.png"));
    EXPECT_EQ(list.size(), 2u);
    // A removed photo can come back.
    const PhotoId first = list.entries()[0].id;
    EXPECT_EQ(list.Remove(std::span<const PhotoId>(&first, 1)), 1u);
    EXPECT_TRUE(list.AddFile(dir / "link.png"));
}

// Probing happens apart from the list (on workers); inserting in the order asked for keeps the list's
// order, and the duplicate check happens at the insert, where the list is.
TEST(PhotoList, ProbedFilesGoInInTheOrderTheyAreInserted) {
    TempDir dir;
    WritePng(dir / "b.png", 4, 3);
    WritePng(dir / "a.png", 2, 5);
    std::ofstream(dir / "fake.jpg") << "not a jpeg at all";
    std::vector<ProbedFile> probed;
    // b.png is probed twice, because probing alone does not look for duplicates.
    for (const char* name : {"b.png", "fake.jpg", "a.png", "b.png"}) probed.push_back(ProbeFile(dir / name));
    ASSERT_TRUE(probed[0].entry && !probed[0].skipped);
    EXPECT_EQ(probed[0].entry->size_text, "4 x 3");
    // A .jpg whose bytes are not a JPEG is already marked skipped at probe time.
    ASSERT_TRUE(probed[1].skipped);
    EXPECT_EQ(probed[1].skipped->reason, SkipReason::NotAPicture);
    PhotoList list;
    std::vector<std::optional<PhotoId>> ids;
    // Insert returns an id only for an added file. A skipped probe and a repeat each return empty
    // and are noted in skipped().
    for (auto& p : probed) ids.push_back(list.Insert(std::move(p)));
    EXPECT_TRUE(ids[0] && !ids[1] && ids[2] && !ids[3]);
    EXPECT_NE(*ids[0], *ids[2]);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b.png", "a.png"}));
    ASSERT_EQ(list.skipped().size(), 2u);
    // skipped() holds fake.jpg first, then the second b.png.
    EXPECT_EQ(list.skipped()[1].reason, SkipReason::Duplicate);
}

TEST(PhotoList, SkippedFilesAreNotedWithTheirReason) {
    TempDir dir;
    WritePng(dir / "good.png", 2, 2);
    std::ofstream(dir / "notes.txt") << "text";
    std::ofstream(dir / "empty.jpg");
    std::ofstream(dir / "fake.jpg") << "not a jpeg at all";
    fs::create_directories(dir / "folder.jpg");
    std::ofstream(dir / ".hidden.png") << "x";
    PhotoList list;
    // Only good.png is added. The folder named folder.jpg and .hidden.png leave no note, as the
    // exact map below shows.
    EXPECT_EQ(list.AddFolder(dir.path()), 1u);
    // Adding good.png again records a Duplicate note.
    EXPECT_TRUE(list.AddFile(dir / "good.png") == false);
    std::map<std::string, SkipReason> reasons;
    for (const auto& s : list.skipped()) reasons[s.path.filename().string()] = s.reason;
    EXPECT_EQ(reasons, (std::map<std::string, SkipReason>{{"notes.txt", SkipReason::NotAcceptedType},
                                                          {"empty.jpg", SkipReason::Empty},
                                                          {"fake.jpg", SkipReason::NotAPicture},
                                                          {"good.png", SkipReason::Duplicate}}));
    // Root can read a file with mode 0, so the unreadable case runs only for other users.
    if (::geteuid() != 0) {
        WritePng(dir / "locked.png", 2, 2);
        ::chmod((dir / "locked.png").c_str(), 0);
        EXPECT_FALSE(list.AddFile(dir / "locked.png"));
        EXPECT_EQ(list.skipped().back().reason, SkipReason::Unreadable);
    }
}

TEST(PhotoList, PhoneAndCameraTypesAreAccepted) {
    // Extensions match in any letter case, and .jp is accepted like .jpg.
    for (const char* name : {"a.webp", "a.HEIC", "a.heif", "a.cr2", "a.NEF", "a.dng", "a.arw", "a.jpg", "a.jp"})
        EXPECT_TRUE(AcceptedExtension(name)) << name;
    for (const char* name : {"a.txt", "a.xmp", "README", "a.mp4"}) EXPECT_FALSE(AcceptedExtension(name)) << name;
    bool webp_filter = false;
    // At least one add-files filter must list *.webp.
    for (const auto& f : AddFilesFilters()) webp_filter |= f.patterns.find("*.webp") != std::string::npos;
    EXPECT_TRUE(webp_filter);
}

TEST(PhotoList, RecursionNeverReadsTheOutputFolder) {
    TempDir dir;
    WritePng(dir / "a.png", 2, 2);
    fs::create_directories(dir / "sub" / "out");
    WritePng(dir / "sub" / "b.png", 2, 2);
    WritePng(dir / "sub" / "out" / "a.png", 2, 2);
    PhotoList list;
    // The output folder is given with a . step and still matches sub/out, so only a.png and
    // sub/b.png are added.
    EXPECT_EQ(list.AddFolder(dir.path(), true, dir / "sub" / "." / "out"), 2u);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a.png", "b.png"}));
}

TEST(PhotoList, SortKeysAndDirections) {
    TempDir dir;
    WritePng(dir / "b.png", 200, 100);  // 20 000 pixels
    WritePng(dir / "A.png", 100, 300);  // 30 000
    WritePng(dir / "a.png", 10, 10);
    PhotoList list;
    for (const char* n : {"b.png", "A.png", "a.png"}) ASSERT_TRUE(list.AddFile(dir / n));
    const PhotoId id_of_b = list.entries()[0].id;

    // The first sort by name is ascending: A.png comes before a.png, upper case before lower, then
    // b.png.
    list.Sort(SortKey::FileName);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A.png", "a.png", "b.png"}));
    EXPECT_TRUE(list.SortAscending(SortKey::FileName));
    // Sorting again by the same key reverses its direction.
    list.Sort(SortKey::FileName);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b.png", "a.png", "A.png"}));
    list.Sort(SortKey::Size);  // the size key's own flag: ascending first
    // By pixel count: a has 100, b has 20000 and A has 30000.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a.png", "b.png", "A.png"}));
    EXPECT_EQ(list.IndexOf(id_of_b), 1u) << "ids follow their photos";
    EXPECT_EQ(list.Find(id_of_b)->name, "b.png");

    PhotoList one;
    one.AddFile(dir / "a.png");
    one.Sort(SortKey::Type);
    EXPECT_FALSE(one.SortAscending(SortKey::Type)) << "a list of one is left alone, flag included";
}

// Equal keys are ordered by file name, so a sort's result does not depend on the order before it (the
// quicksort alone would give 3 5 1 4 2 here).
TEST(PhotoList, EqualKeysAreOrderedByFileName) {
    TempDir dir;
    const std::vector<std::string> files = {"1.png", "2.png", "3.jpg", "4.png", "5.jpg"};
    PhotoList list;
    for (const auto& f : files) {
        if (f.ends_with(".png")) {
            WritePng(dir / f, 2, 2);
        } else {
            Bitmap pic(2, 2);
            const auto bytes = codecs::EncodeJpeg(pic, {});
            std::ofstream(dir / f, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        ASSERT_TRUE(list.AddFile(dir / f));
    }
    // Type order puts jpg before png, and within a type the names decide.
    list.Sort(SortKey::Type);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"3.jpg", "5.jpg", "1.png", "2.png", "4.png"}));
    list.Sort(SortKey::Type);  // descending: the names too
    EXPECT_EQ(Names(list), (std::vector<std::string>{"4.png", "2.png", "1.png", "5.jpg", "3.jpg"}));
}

TEST(PhotoList, DateTakenPrefersTheExifDates) {
    // Builds an entry with the two EXIF dates and the file's date text.
    const auto entry = [](std::string name, std::string original, std::string digitized, std::string date_text) {
        PhotoEntry e;
        e.name = std::move(name);
        e.exif.exif_Original_DateTime = std::move(original);
        e.exif.exif_Created_DateTime = std::move(digitized);
        e.date_text = std::move(date_text);
        return e;
    };
    const struct {
        PhotoEntry e;
        const char* want;
    } cases[] = {
        {entry("a", "2019:07:01 10:00:00", "2019:07:02 10:00:00", "2024-01-01 00:00:00"), "2019-07-01 10:00:00"},
        {entry("b", "", "2019:07:02 10:00:00", "2024-01-01 00:00:00"), "2019-07-02 10:00:00"},
        {entry("c", "0000:00:00 00:00:00", "    :  :     :  :  ", "2024-01-01 00:00:00"), "2024-01-01 00:00:00"},
    };
    // The original EXIF date wins, then the digitized one, with the colons in the date part turned
    // into dashes. An all-zero or blank EXIF date counts as absent, so case c falls back on
    // date_text.
    for (const auto& c : cases) EXPECT_EQ(DateTaken(c.e), c.want) << c.e.name;
}

TEST(PhotoList, RemoveTakesOnlyWhatIsThereAndRefreshRereadsOnePhoto) {
    TempDir dir;
    WritePng(dir / "a.png", 4, 3);
    WritePng(dir / "b.png", 4, 3);
    PhotoList list;
    list.AddFile(dir / "a.png");
    list.AddFile(dir / "b.png");
    const PhotoId a = list.entries()[0].id, b = list.entries()[1].id;
    // 999 is not an id in the list and a appears twice, so only one photo is removed.
    const std::vector<PhotoId> ids = {a, 999, a};
    EXPECT_EQ(list.Remove(ids), 1u);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list.entries()[0].id, b);

    const std::string date = list.entries()[0].date_text;
    WritePng(dir / "b.png", 8, 6);
    // Refresh rereads the dimensions from the file on disk but keeps the date text it had.
    EXPECT_TRUE(list.Refresh(b));
    EXPECT_EQ(list.entries()[0].size_text, "8 x 6");
    EXPECT_EQ(list.entries()[0].date_text, date);
    std::ofstream(dir / "b.png", std::ios::trunc) << "broken";
    // A file that no longer decodes makes Refresh return false, and the entry's old values stay.
    EXPECT_FALSE(list.Refresh(b));
    EXPECT_EQ(list.entries()[0].size_text, "8 x 6") << "an unreadable file keeps its entry";
    // a was removed, so its id is no longer found.
    EXPECT_FALSE(list.Refresh(a));
}

}  // namespace
}  // namespace lumetra::batch
