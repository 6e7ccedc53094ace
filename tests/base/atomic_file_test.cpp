// Replacing a file through a temporary beside it: names as long as the file system allows, and symbolic
// links written through rather than replaced.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/atomic_file.h"
#include "../support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using lumetra::WriteFileAtomically;
using lumetra::testing::ReadAll;
using lumetra::testing::TempDir;
using lumetra::testing::WriteAll;

void Write(const fs::path& p, const std::string& text) {
    WriteFileAtomically(p, std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(AtomicFile, NamesUpToTheFileSystemsLimitCanBeWritten) {
    TempDir dir;
    // 255 bytes: plain letters, and two-byte letters where the shortened temporary name must not split one.
    std::string accented;
    while (accented.size() + 2 <= 251) accented += "\xC3\xA9";  // é
    for (const std::string& stem : {std::string(251, 'a'), std::string(244, 'b'), accented + "x"}) {
        const fs::path target = dir / (stem + ".png");
        ASSERT_LE(target.filename().string().size(), 255u);
        Write(target, "first");
        Write(target, "second");
        EXPECT_EQ(ReadAll(target), "second") << stem.size();
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
        fs::remove(target);
    }
}

TEST(AtomicFile, SymbolicLinksAreWrittenThrough) {
    TempDir dir;
    fs::create_directory(dir / "real");
    WriteAll(dir / "real" / "photo.png", "old");
    fs::create_symlink("real/photo.png", dir / "link.png");          // relative, into another folder
    fs::create_symlink(dir / "link.png", dir / "link-to-link.png");  // a chain, absolute
    Write(dir / "link.png", "new");
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_EQ(ReadAll(dir / "real" / "photo.png"), "new");
    Write(dir / "link-to-link.png", "newer");
    EXPECT_TRUE(fs::is_symlink(dir / "link-to-link.png"));
    EXPECT_EQ(ReadAll(dir / "real" / "photo.png"), "newer");
    // Nothing is left behind in either folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator{}), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 3);
}

}  // namespace
