// lumetra run end to end on the bundled examples: every design writes every photo, any number of workers
// writes the same bytes, and failures and mistakes give the documented exit codes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "../support/run_command.h"
#include "../support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using lumetra::testing::RunLumetra;
using lumetra::testing::TempDir;

// The bundled example photos and designs in the source tree.
const fs::path kExamples = fs::path(LUMETRA_SOURCE_DIR) / "examples";

// Reads a whole file in binary mode. A file that cannot be opened gives an empty string.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Wraps a path in single quotes for the shell command line.
std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// Every example design is run over the three example photos with one worker and with two. The
// outputs must match byte for byte.
TEST(RunCommand, OneAndTwoWorkersWriteIdenticalFiles) {
    TempDir one, two;
    for (const char* design : {"corner-copyright", "tiled-text", "logo-with-frame"}) {
        const std::string common = "run --project " + Quote(kExamples / "designs" / (std::string(design) + ".wtl")) +
                                   " " + Quote(kExamples / "photos") + " --on-clash overwrite";
        // The output folders are separate per design, so the three designs never clash with each
        // other.
        const auto a = RunLumetra(common + " -o " + Quote(one / design) + " --jobs 1");
        const auto b = RunLumetra(common + " -o " + Quote(two / design) + " --jobs 2");
        ASSERT_EQ(a.status, 0) << a.out;
        ASSERT_EQ(b.status, 0) << b.out;
        EXPECT_NE(a.out.find("3 task(s) completed: 3 written, 0 failed."), std::string::npos) << a.out;
        for (const char* photo : {"lake.jpg", "dunes.jpg", "forest.jpg"}) {
            const std::string x = Bytes(one / design / photo), y = Bytes(two / design / photo);
            EXPECT_GT(x.size(), 10000u) << design << "/" << photo;
            // EXPECT_TRUE rather than EXPECT_EQ, so a mismatch does not print two whole JPEG
            // files.
            EXPECT_TRUE(x == y) << design << "/" << photo << " differs between one and two workers";
            // An output equal to its source would mean the design drew nothing.
            EXPECT_NE(x, Bytes(kExamples / "photos" / photo)) << "the watermark changed nothing";
        }
    }
}

TEST(RunCommand, FailuresAndMistakesGiveTheirExitCodes) {
    TempDir dir;
    fs::copy_file(kExamples / "photos" / "lake.jpg", dir / "good.jpg");
    // A JPEG cut off after its first kilobyte: its header still reads, its pixels do not.
    const std::string lake = Bytes(kExamples / "photos" / "lake.jpg");
    // The first 1024 bytes of a real JPEG are written out as the broken input.
    std::ofstream(dir / "broken.jpg", std::ios::binary) << lake.substr(0, 1024);
    const std::string design = " --project " + Quote(kExamples / "designs" / "corner-copyright.wtl");

    const auto partly = RunLumetra("run" + design + " -o " + Quote(dir / "out") + " " + Quote(dir / "good.jpg") +
                                   " " + Quote(dir / "broken.jpg"));
    // One good and one broken photo gives exit status 1. The good photo is still written, and the
    // broken one leaves no output.
    EXPECT_EQ(partly.status, 1) << partly.out;
    EXPECT_TRUE(fs::exists(dir / "out" / "good.jpg"));
    EXPECT_FALSE(fs::exists(dir / "out" / "broken.jpg"));

    // An existing output with --on-clash stop: nothing replaced, exit 1.
    const std::string before = Bytes(dir / "out" / "good.jpg");
    // stdin is /dev/null, so anything the command reads from input sees end of file at once.
    const auto stopped = RunLumetra("run" + design + " -o " + Quote(dir / "out") + " --on-clash stop " +
                                    Quote(dir / "good.jpg") + " < /dev/null");
    EXPECT_EQ(stopped.status, 1) << stopped.out;
    EXPECT_EQ(Bytes(dir / "out" / "good.jpg"), before);

    // With --on-clash copy the existing good.jpg stays, and the new output is named
    // good_Copy1.jpg.
    const auto copy = RunLumetra("run" + design + " -o " + Quote(dir / "out") + " --on-clash copy " + Quote(dir / "good.jpg"));
    EXPECT_EQ(copy.status, 0) << copy.out;
    EXPECT_TRUE(fs::exists(dir / "out" / "good_Copy1.jpg"));

    // A missing -o and --jobs 0 are usage errors with status 2. A photo given as --project is a
    // design that cannot be opened, which gives 3.
    EXPECT_EQ(RunLumetra("run" + design + " " + Quote(dir / "good.jpg")).status, 2);  // no -o
    EXPECT_EQ(RunLumetra("run --project " + Quote(dir / "good.jpg") + " -o " + Quote(dir / "o") + " " +
                         Quote(dir / "good.jpg")).status, 3);  // not a design
    EXPECT_EQ(RunLumetra("run" + design + " -o " + Quote(dir / "o") + " --jobs 0 " + Quote(dir / "good.jpg")).status, 2);
}

// pub/a.jpg is a link to the photo lib/a.jpg, and pub/b.jpg one to another file: overwriting replaces the
// links in pub and leaves lib as it was; convert does the same.
TEST(RunCommand, OverwritingALinkInTheOutputFolderNeverWritesItsTarget) {
    // Output names that are symbolic links must be replaced by regular files, never written
    // through to the files they point to.
    TempDir dir;
    fs::create_directories(dir / "lib");
    fs::create_directories(dir / "pub");
    fs::copy_file(kExamples / "photos" / "lake.jpg", dir / "lib" / "a.jpg");
    fs::copy_file(kExamples / "photos" / "dunes.jpg", dir / "lib" / "b.jpg");
    lumetra::testing::WriteAll(dir / "lib" / "notes.txt", "notes");
    const std::string a = Bytes(dir / "lib" / "a.jpg");
    fs::create_symlink(dir / "lib" / "a.jpg", dir / "pub" / "a.jpg");
    // This link points at a text file, yet it sits at a photo's output name.
    fs::create_symlink(dir / "lib" / "notes.txt", dir / "pub" / "b.jpg");
    const auto r = RunLumetra("run --project " + Quote(kExamples / "designs" / "corner-copyright.wtl") + " -o " +
                              Quote(dir / "pub") + " --on-clash overwrite " + Quote(dir / "lib" / "a.jpg") + " " +
                              Quote(dir / "lib" / "b.jpg"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Bytes(dir / "lib" / "a.jpg") == a) << "the source photo was watermarked through the link";
    EXPECT_EQ(Bytes(dir / "lib" / "notes.txt"), "notes");
    for (const char* name : {"a.jpg", "b.jpg"}) {
        // Each output name is now a regular file holding a full photo, not a link.
        EXPECT_FALSE(fs::is_symlink(dir / "pub" / name)) << name;
        EXPECT_GT(Bytes(dir / "pub" / name).size(), 10000u) << name;
    }

    fs::create_directories(dir / "conv");
    fs::create_symlink(dir / "lib" / "notes.txt", dir / "conv" / "a.png");
    // Without --overwrite, a link at the output name counts as an existing file and gives exit 1.
    // With --overwrite the link is replaced and its target stays as it was.
    EXPECT_EQ(RunLumetra("convert --format png -o " + Quote(dir / "conv") + " " + Quote(dir / "lib" / "a.jpg")).status, 1)
        << "a link at the output name is a file there";
    EXPECT_EQ(RunLumetra("convert --format png --overwrite -o " + Quote(dir / "conv") + " " +
                         Quote(dir / "lib" / "a.jpg")).status, 0);
    EXPECT_FALSE(fs::is_symlink(dir / "conv" / "a.png"));
    EXPECT_EQ(Bytes(dir / "lib" / "notes.txt"), "notes");
}

// A dry run prints each planned output path, here with the .png extension from --format, and does
// not even create the output folder.
TEST(RunCommand, DryRunShowsTargetsAndWritesNothing) {
    TempDir dir;
    const auto r = RunLumetra("run --dry-run --format png --project " +
                              Quote(kExamples / "designs" / "tiled-text.wtl") + " -o " + Quote(dir / "out") + " " +
                              Quote(kExamples / "photos"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find((dir / "out" / "lake.png").string()), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "out"));
}

// With an empty program folder the logo and the frame picture of the design cannot be found. Both
// are named, the run exits with 3, and no photo is written.
TEST(RunCommand, AMissingLogoOrPatternStopsTheRunBeforeTheFirstPhoto) {
    TempDir dir;
    fs::create_directories(dir / "empty-program-folder");
    const auto r = RunLumetra("run --project " + Quote(kExamples / "designs" / "logo-with-frame.wtl") +
                              " --program-folder " + Quote(dir / "empty-program-folder") + " -o " +
                              Quote(dir / "out") + " " + Quote(kExamples / "photos" / "lake.jpg"));
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_NE(r.out.find("lumetra-logo.png"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("wood-frame.png"), std::string::npos) << r.out;
    // Either outcome is accepted: no output folder at all, or an empty one.
    EXPECT_TRUE(!fs::exists(dir / "out") || fs::is_empty(dir / "out")) << "a photo was written without its logo";
}

// Photos of one run that map to one output name, skipped files, and an output folder inside the input.
class SameNames : public ::testing::Test {
protected:
    // s1/b.jpg and s2/b.jpg map to the same output name. a.jpg and A.jpg are different names on a
    // case-sensitive file system. notes.txt and the empty empty.jpg are skipped while adding.
    void SetUp() override {
        fs::create_directories(dir / "in" / "s1");
        fs::create_directories(dir / "in" / "s2");
        fs::create_directories(dir / "in" / "out");
        const fs::path lake = kExamples / "photos" / "lake.jpg", dunes = kExamples / "photos" / "dunes.jpg";
        fs::copy_file(lake, dir / "in" / "s1" / "b.jpg");
        fs::copy_file(dunes, dir / "in" / "s2" / "b.jpg");
        fs::copy_file(lake, dir / "in" / "a.jpg");
        fs::copy_file(dunes, dir / "in" / "A.jpg");  // another file on Linux
        std::ofstream(dir / "in" / "notes.txt") << "not a photo";
        // The temporary ofstream creates the file with zero bytes.
        std::ofstream(dir / "in" / "empty.jpg");
        // A result of an earlier run: it is neither read as input nor replaced.
        fs::copy_file(dunes, dir / "in" / "out" / "a.jpg");
    }
    // Every run reads all of "in" recursively and writes to in/out, which is inside that input.
    std::string Run(const std::string& extra) {
        return "run --project " + Quote(kExamples / "designs" / "corner-copyright.wtl") + " --recursive -o " +
               Quote(dir / "in" / "out") + " " + extra + " " + Quote(dir / "in");
    }
    TempDir dir;
};

// Four photos are written: a.jpg clashes with the existing out/a.jpg and becomes a_Copy1.jpg, and
// s2/b.jpg clashes with s1/b.jpg and becomes b_Copy1.jpg.
TEST_F(SameNames, NoPhotoOfARunReplacesAnotherAndTheSummarySaysSo) {
    const std::string before = Bytes(dir / "in" / "out" / "a.jpg");
    const auto r = RunLumetra(Run("--on-clash copy --jobs 2"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("4 task(s) completed: 4 written, 0 failed."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 photo(s) had the same output name as an earlier photo"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 file(s) skipped while adding: 1 empty file, 1 not a picture type"), std::string::npos)
        << r.out;
    // The result of the earlier run was neither replaced nor read.
    EXPECT_EQ(Bytes(dir / "in" / "out" / "a.jpg"), before);
    for (const char* name : {"A.jpg", "a_Copy1.jpg", "b.jpg", "b_Copy1.jpg"})
        EXPECT_TRUE(fs::exists(dir / "in" / "out" / name)) << name << "\n" << r.out;
    // The two b outputs come from different photos, so different bytes show that neither replaced
    // the other.
    EXPECT_NE(Bytes(dir / "in" / "out" / "b.jpg"), Bytes(dir / "in" / "out" / "b_Copy1.jpg"));
    // Had out/a.jpg been read as input, its output would clash once more and appear as
    // a_Copy2.jpg.
    EXPECT_FALSE(fs::exists(dir / "in" / "out" / "a_Copy2.jpg")) << "the output folder was read as input";

    // --verbose gives each skipped file's path and reason.
    const auto verbose = RunLumetra(Run("--on-clash copy --dry-run --verbose"));
    EXPECT_NE(verbose.out.find("skipped " + (dir / "in" / "notes.txt").string() + ": not a picture type"),
              std::string::npos) << verbose.out;
}

// The dry run gives each planned name and why it became a copy, and it writes nothing.
TEST_F(SameNames, DryRunShowsTheNamesTheRunWouldWrite) {
    const auto r = RunLumetra(Run("--on-clash copy --dry-run"));
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string out = (dir / "in" / "out").string();
    // a.jpg exists in the output folder: written as a copy; s2/b.jpg has the name of s1/b.jpg.
    EXPECT_NE(r.out.find((dir / "in" / "a.jpg").string() + " -> " + out + "/a_Copy1.jpg  (a file of that name exists"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find((dir / "in" / "s2" / "b.jpg").string() + " -> " + out + "/b_Copy1.jpg  (same name as an earlier"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" -> " + out + "/A.jpg"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "in" / "out" / "b.jpg")) << "a dry run wrote a file";

    // With --on-clash stop, the planned list shows where the real run would stop.
    const auto stop = RunLumetra(Run("--on-clash stop --dry-run"));
    EXPECT_NE(stop.out.find("the run stops here"), std::string::npos) << stop.out;
}

// Three shards, each with its own output folder, and three into one shared folder, write exactly what one
// run writes: same names (the clash copies included), same bytes.
TEST(RunCommand, ThreeShardsTogetherAreOneRun) {
    // Shards must produce the same set of names and bytes as one unsharded run.
    TempDir dir;
    fs::create_directories(dir / "in");
    for (const char* p : {"lake.jpg", "dunes.jpg", "forest.jpg"}) fs::copy_file(kExamples / "photos" / p, dir / "in" / p);
    // With --format jpg, lake.png also maps to lake.jpg. One run therefore writes four files, one
    // of them lake_Copy1.jpg, even though --on-clash is stop.
    fs::copy_file(kExamples / "photos" / "forest.jpg", dir / "in" / "lake.png");  // maps to lake.jpg as well
    const std::string common = "run --project " + Quote(kExamples / "designs" / "tiled-text.wtl") +
                               " --format jpg --on-clash stop " + Quote(dir / "in");
    const auto one = RunLumetra(common + " -o " + Quote(dir / "one"));
    ASSERT_EQ(one.status, 0) << one.out;
    // Maps each file name in a folder to its bytes, so folders compare by names and contents
    // together.
    auto files_in = [](const fs::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = Bytes(e.path());
        return files;
    };
    const auto expected = files_in(dir / "one");
    ASSERT_EQ(expected.size(), 4u);
    ASSERT_TRUE(expected.count("lake_Copy1.jpg"));

    std::map<std::string, std::string> separate;
    // Shards are numbered 1 to 3. Each one runs twice: once into its own folder and once into the
    // shared folder.
    for (int k = 1; k <= 3; ++k) {
        const std::string shard = " --shard " + std::to_string(k) + "/3";
        const fs::path own = dir / ("shard" + std::to_string(k));
        const auto a = RunLumetra(common + shard + " -o " + Quote(own));
        const auto b = RunLumetra(common + shard + " -o " + Quote(dir / "shared"));
        ASSERT_EQ(a.status, 0) << a.out;
        ASSERT_EQ(b.status, 0) << b.out;
        EXPECT_NE(a.out.find("Shard " + std::to_string(k) + "/3"), std::string::npos) << a.out;
        // A shard with nothing to write may leave its folder uncreated. emplace failing means two
        // shards wrote the same name.
        if (fs::exists(own)) {
            for (auto& [name, bytes] : files_in(own)) EXPECT_TRUE(separate.emplace(name, bytes).second) << name;
        }
    }
    EXPECT_TRUE(separate == expected);
    // The shared runs go one after another into one folder with --on-clash stop and all exit 0. So
    // no shard wrote a name that another shard had already written.
    EXPECT_TRUE(files_in(dir / "shared") == expected);
    // Shard numbers outside 1 to N, here 4 of 3 and 0 of 3, are usage errors.
    EXPECT_EQ(RunLumetra(common + " --shard 4/3 -o " + Quote(dir / "x")).status, 2);
    EXPECT_EQ(RunLumetra(common + " --shard 0/3 -o " + Quote(dir / "x")).status, 2);
}

// The recipes of docs/scaling.md, run as written: GNU parallel on this machine, and the Kubernetes Indexed
// Job's command line once per completion index.
class ScalingRecipes : public ::testing::Test {
protected:
    // photos/more/lake.jpg clashes with photos/lake.jpg under --recursive, so the reference run
    // writes three files, one of them a copy.
    void SetUp() override {
        fs::create_directories(dir / "data" / "photos" / "more");
        for (const char* p : {"lake.jpg", "dunes.jpg"}) fs::copy_file(kExamples / "photos" / p, dir / "data" / "photos" / p);
        fs::copy_file(kExamples / "photos" / "forest.jpg", dir / "data" / "photos" / "more" / "lake.jpg");
        fs::copy_file(kExamples / "designs" / "tiled-text.wtl", dir / "data" / "design.wtl");
        fs::create_directories(dir / "data" / "program");
        const auto one = RunLumetra("run --project " + Quote(dir / "data" / "design.wtl") + " --recursive -o " +
                                    Quote(dir / "one") + " " + Quote(dir / "data" / "photos"));
        ASSERT_EQ(one.status, 0) << one.out;
        expected = FilesIn(dir / "one");
        ASSERT_EQ(expected.size(), 3u);
    }
    // Maps each file name in a folder to its bytes.
    static std::map<std::string, std::string> FilesIn(const fs::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = Bytes(e.path());
        return files;
    }
    TempDir dir;
    std::map<std::string, std::string> expected;
    // The built lumetra binary, used in place of the one the recipes expect on the PATH.
    const std::string lumetra = std::string(LUMETRA_BINARY_DIR) + "/src/cli/lumetra";
};

TEST_F(ScalingRecipes, GnuParallel) {
    // "command -v" exits nonzero when no parallel program is found, and the test is then skipped.
    if (lumetra::testing::RunCommand("command -v parallel").status != 0) GTEST_SKIP() << "GNU parallel is not installed";
    const std::string script = std::string(LUMETRA_SOURCE_DIR) + "/docs/scaling/lumetra-parallel.sh";
    // The script is given the binary through LUMETRA and its hosts through LUMETRA_HOSTS. Its
    // first argument, 3, comes before the usual run options.
    const auto r = lumetra::testing::RunCommand("LUMETRA=" + Quote(lumetra) + " LUMETRA_HOSTS=2/: " + Quote(script) +
                                                " 3 --project " + Quote(dir / "data" / "design.wtl") +
                                                " --recursive -o " + Quote(dir / "par") + " " +
                                                Quote(dir / "data" / "photos"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(FilesIn(dir / "par") == expected) << r.out;
}

// Reads the job manifest, runs its container command once per completion index, and expects the
// union of outputs to equal one run.
TEST_F(ScalingRecipes, KubernetesIndexedJob) {
    // The container's command line from the manifest: the folded lines after "- >-".
    std::ifstream manifest(std::string(LUMETRA_SOURCE_DIR) + "/docs/scaling/lumetra-indexed-job.yaml");
    std::string line, command;
    bool in_args = false;
    int completions = 0;
    while (std::getline(manifest, line)) {
        const size_t text = line.find_first_not_of(' ');
        if (text == std::string::npos) continue;
        // compare(text, 12, ...) == 0 means the trimmed line starts with "completions:", and stoi
        // skips the spaces after the colon.
        if (line.compare(text, 12, "completions:") == 0) completions = std::stoi(line.substr(text + 12));
        // The "resources:" check comes before appending, so that line is left out of the command.
        // The "- >-" check comes last, so the marker line itself is not appended.
        if (in_args && line.compare(text, 10, "resources:") == 0) break;
        if (in_args) command += line.substr(text) + " ";
        if (line.compare(text, 4, "- >-") == 0) in_args = true;
    }
    ASSERT_EQ(completions, 8);
    ASSERT_EQ(command.rfind("exec lumetra run ", 0), 0u) << command;
    // The command starts with "exec " (5 characters), so characters 5 to 11 are the word "lumetra"
    // (7 characters). They are replaced by the quoted built binary.
    command.replace(5, 7, Quote(lumetra));
    const std::string data = (dir / "data").string() + "/";
    // Each "/data/" (6 characters) becomes the scratch data folder. at skips past the inserted
    // text, which itself ends in "data/", so it is never matched again.
    for (size_t at = 0; (at = command.find("/data/", at)) != std::string::npos; at += data.size())
        command.replace(at, 6, data);
    // Each index runs in its own shell with JOB_COMPLETION_INDEX set. All eight must succeed.
    for (int index = 0; index < completions; ++index) {
        const auto r = lumetra::testing::RunCommand("JOB_COMPLETION_INDEX=" + std::to_string(index) + " /bin/sh -c " +
                                                    Quote(command));
        ASSERT_EQ(r.status, 0) << command << "\n" << r.out;
    }
    // After the substitution, the manifest's output folder is data/out inside the scratch folder.
    EXPECT_TRUE(FilesIn(dir / "data" / "out") == expected);
}

}  // namespace
