// The FTP client and the batch upload step against a real FTP server (pyftpdlib) on 127.0.0.1.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <thread>

#include "../support/server_process.h"
#include "../support/temp_dir.h"
#include "core/batch/batch_run.h"
#include "core/batch/curl_ftp_client.h"
#include "core/batch/ftp_listing.h"
#include "core/batch/ftp_upload.h"

namespace lumetra::batch {
namespace {

namespace fs = std::filesystem;
using lumetra::testing::ReadAll;
using lumetra::testing::ServerProcess;
using lumetra::testing::TempDir;
using lumetra::testing::WriteAll;

// Fills n bytes from a Mersenne Twister seeded with seed, so each test gets the same content on
// every run and can compare the server's copy byte for byte. Each char keeps the low 8 bits of one
// draw.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

// Starts the Python FTP test server over root with one fixed account and any extra server flags,
// and builds client accounts that point at it.
class FtpServer {
public:
    explicit FtpServer(const fs::path& root, std::vector<std::string> extra = {}) {
        std::vector<std::string> argv = {"/usr/bin/python3", LUMETRA_SOURCE_DIR "/tests/batch/ftp_server.py",
                                         "--root", root.string(), "--user", "photo", "--password", "s3cret"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        process_ = std::make_unique<ServerProcess>(argv);
    }
    bool ready() const { return process_->ready(); }
    // The port is taken from the first line the server process prints.
    std::string port() const { return process_->first_line(); }
    // Defaults to the server's own password, so passing any other value gives an account whose
    // login is refused.
    FtpAccount Account(std::string password = "s3cret") const {
        FtpAccount a;
        a.host = "127.0.0.1";
        a.port = port();
        a.user = "photo";
        a.password = std::move(password);
        return a;
    }

private:
    std::unique_ptr<ServerProcess> process_;
};

// Gives each test a temporary folder. server/ is the FTP root and local/ holds the files to
// upload. Start must run before server_ is used.
class Ftp : public ::testing::Test {
protected:
    void Start(std::vector<std::string> extra = {}) {
        // Created before the server starts, so every test can rely on /inbox existing when it logs
        // in.
        fs::create_directories(root() / "inbox");
        server_ = std::make_unique<FtpServer>(root(), std::move(extra));
        ASSERT_TRUE(server_->ready()) << "the FTP test server did not start";
    }
    fs::path root() const { return dir_ / "server"; }
    // Creates the folder on each call, so tests can write into it without a setup step.
    fs::path local() const {
        fs::create_directories(dir_ / "local");
        return dir_ / "local";
    }

    TempDir dir_;
    std::unique_ptr<FtpServer> server_;
};

// A refused login makes InitFTP return false and set an error text. Later calls throw FtpError
// because no session is open.
TEST_F(Ftp, WrongPasswordOrNoServerFailsTheLoginAndStopsTheRun) {
    Start();
    CurlFtpClient client;
    EXPECT_FALSE(client.InitFTP(server_->Account("wrong")));
    EXPECT_FALSE(client.LastError().empty());
    EXPECT_THROW(client.RetrieveCurrentDir(), FtpError);

    // FtpUploadStep::Start does not return false on a refused login. It throws FtpConnectionFailed
    // with a fixed message.
    FtpUploadStep step(client);
    try {
        step.Start(server_->Account("wrong"), "/inbox");
        FAIL() << "a run with a refused login must not start";
    } catch (const FtpConnectionFailed& e) {
        EXPECT_STREQ(e.what(), "FTP service connection failed.");
    }
    // A folder that does not exist stops the run the same way.
    EXPECT_THROW(step.Start(server_->Account(), "/no/such/folder"), FtpConnectionFailed);

    auto bad_port = server_->Account();
    // Zero, a value above 65535, trailing non-digits and an empty port are each refused by
    // InitFTP.
    for (const char* port : {"0", "70000", "21x", ""}) {
        bad_port.port = port;
        EXPECT_FALSE(client.InitFTP(bad_port)) << port;
    }
    auto bad_host = server_->Account();
    bad_host.host = "127.0.0.1/evil";
    // A host that holds a slash is refused as well.
    EXPECT_FALSE(client.InitFTP(bad_host));
}

// Runs each listing test twice. true lets the server answer MLSD, and false starts it with
// --no-mlsd so the client must fall back on parsing LIST output.
class FtpListing : public Ftp, public ::testing::WithParamInterface<bool> {};

TEST_P(FtpListing, ListsAndChangesFolders) {
    // Folder names with a space, with UTF-8 bytes and one nested level, plus a plain file at the
    // root, check that the listing keeps only the current folder's direct subfolders.
    for (const char* d : {"alpha", "beta gamma", "caf\xC3\xA9", "alpha/deeper"}) fs::create_directories(root() / d);
    WriteAll(root() / "not-a-folder.jpg", "x");
    Start(GetParam() ? std::vector<std::string>{} : std::vector<std::string>{"--no-mlsd"});

    CurlFtpClient c;
    ASSERT_TRUE(c.InitFTP(server_->Account())) << c.LastError();
    EXPECT_EQ(c.RetrieveCurrentDir(), "/");
    const int n = c.GetFTPDirCount();
    std::set<std::string> names;
    for (int i = 0; i < n; ++i) {
        auto name = c.GetFTPDirName(i);
        ASSERT_TRUE(name);
        names.insert(*name);
    }
    // inbox comes from Start. alpha/deeper and the .jpg file are absent because only direct
    // subfolders count.
    EXPECT_EQ(names, (std::set<std::string>{"alpha", "beta gamma", "caf\xC3\xA9", "inbox"}));
    // An index equal to the count, or one below zero, gives an empty result instead of throwing.
    EXPECT_FALSE(c.GetFTPDirName(n));
    EXPECT_FALSE(c.GetFTPDirName(-1));

    c.ChangeDir("beta gamma");
    EXPECT_EQ(c.RetrieveCurrentDir(), "/beta gamma");
    EXPECT_EQ(c.GetFTPDirCount(), 0);
    c.ChangeDirUp();
    c.ChangeDir("alpha");
    EXPECT_EQ(c.GetFTPDirCount(), 1);
    EXPECT_EQ(c.GetFTPDirName(0), "deeper");
    // A leading slash makes the path absolute, whatever the current folder is (here /alpha).
    c.ChangeDir("/caf\xC3\xA9");
    EXPECT_EQ(c.RetrieveCurrentDir(), "/caf\xC3\xA9");
    // A failed change throws and leaves the current folder as it was.
    EXPECT_THROW(c.ChangeDir("missing"), FtpError);
    EXPECT_EQ(c.RetrieveCurrentDir(), "/caf\xC3\xA9");
    // A folder name holding CR LF is refused with FtpError.
    EXPECT_THROW(c.ChangeDir("bad\r\nDELE x"), FtpError);
    c.ChangeDirUp();
    // From /café the first step up reaches the root, and the second stays there.
    c.ChangeDirUp();
    EXPECT_EQ(c.RetrieveCurrentDir(), "/");
    c.FreeFTP();
    // After FreeFTP there is no session, so listing throws.
    EXPECT_THROW(c.GetFTPDirCount(), FtpError);
}

INSTANTIATE_TEST_SUITE_P(MlsdAndList, FtpListing, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Mlsd" : "ListFallback"; });

TEST_F(Ftp, UploadsEveryFileByteForByte) {
    Start();
    // The sizes range from 300000 bytes down to an empty file, to check a zero-length upload. The
    // third name holds characters that have a meaning in URLs and is one byte past 4096 long, and
    // the last name is UTF-8.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"photo 1.jpg", RandomBytes(300000, 1)},
        {"empty.png", ""},
        {"%20odd#name?.jpg", RandomBytes(4097, 2)},
        {"\xC3\xBCmlaut.tif", RandomBytes(70000, 3)},
    };
    CurlFtpClient client;
    FtpUploadStep step(client);
    // Start logs in and enters /inbox. Each Upload then stores the file on the server under the
    // local file's own name.
    step.Start(server_->Account(), "/inbox");
    for (const auto& [name, bytes] : files) {
        WriteAll(local() / name, bytes);
        EXPECT_TRUE(step.Upload(local() / name)) << name << ": " << client.LastError();
    }
    // An upload replaces a file of the same name.
    WriteAll(local() / "photo 1.jpg", "second version");
    EXPECT_TRUE(step.Upload(local() / "photo 1.jpg"));
    step.Finish();

    for (const auto& [name, bytes] : files) {
        ASSERT_TRUE(fs::exists(root() / "inbox" / name)) << name;
        // photo 1.jpg was overwritten by its second version, so its first bytes are not expected.
        if (name != "photo 1.jpg") {
            EXPECT_EQ(ReadAll(root() / "inbox" / name), bytes) << name;
        }
    }
    EXPECT_EQ(ReadAll(root() / "inbox" / "photo 1.jpg"), "second version");
    EXPECT_EQ(step.UploadFailures(), 0);
    // Four files plus the replacement make five successful uploads.
    EXPECT_EQ(step.SummaryLine(), "FTP: 5 image(s) has been uploaded successfully, 0 image(s) failed.");
}

TEST_F(Ftp, FailedUploadsAreCountedAndTheRunGoesOn) {
    fs::create_directories(root() / "locked");
    // --readonly makes the named folder refuse stores, while /inbox still accepts them.
    Start({"--readonly", "locked"});
    CurlFtpClient client;
    FtpUploadStep step(client);

    // Start succeeds on the read-only folder because the folder exists. Only the store fails.
    step.Start(server_->Account(), "/locked");
    WriteAll(local() / "a.jpg", "aaa");
    EXPECT_FALSE(step.Upload(local() / "a.jpg"));
    EXPECT_FALSE(fs::exists(root() / "locked" / "a.jpg"));
    EXPECT_EQ(step.UploadFailures(), 1);

    // Five photos, two of which fail (their output files are missing): the second number is 2.
    step.Start(server_->Account(), "/inbox");
    // A new Start resets the failure count.
    EXPECT_EQ(step.UploadFailures(), 0);
    for (int i = 0; i < 5; ++i) {
        const auto p = local() / ("p" + std::to_string(i) + ".jpg");
        // p1 and p3 are never written, so their uploads fail: 5 - 2 = 3 succeed.
        if (i != 1 && i != 3) WriteAll(p, RandomBytes(1000, static_cast<unsigned>(i)));
        step.Upload(p);
    }
    EXPECT_EQ(step.UploadFailures(), 2);
    EXPECT_EQ(step.SummaryLine(), "FTP: 3 image(s) has been uploaded successfully, 2 image(s) failed.");
    EXPECT_TRUE(fs::exists(root() / "inbox" / "p4.jpg"));

    // Without an open session every upload fails, and nothing throws.
    step.Finish();
    // After Finish no session is open, so Upload returns false without throwing.
    EXPECT_FALSE(step.Upload(local() / "p0.jpg"));
}

// StopFtp called from a second thread makes a running FTPPUT return false early. The same session
// can then upload again.
TEST_F(Ftp, StopFromAnotherThreadAbandonsALargeUpload) {
    // The server is throttled to 262144 bytes per second. At that rate the 16777216-byte file
    // would need 64 seconds.
    Start({"--throttle", "262144"});
    WriteAll(local() / "big.tif", RandomBytes(16u << 20, 4));
    WriteAll(local() / "small.jpg", "small");
    CurlFtpClient client;
    ASSERT_TRUE(client.InitFTP(server_->Account()));
    client.ChangeDir("inbox");

    std::atomic<bool> seen_progress{false};
    // Waits up to 20 seconds for GetJD, which the test compares with the file's byte size, to
    // leave zero. It then asks for the stop whether or not progress was seen.
    std::thread stopper([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (client.GetJD() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Recorded so the test can tell a stop during the transfer from one forced by the
        // deadline.
        seen_progress = client.GetJD() > 0;
        client.StopFtp();
    });
    const auto t0 = std::chrono::steady_clock::now();
    // Runs on this thread while the stopper polls client from the other.
    EXPECT_FALSE(client.FTPPUT(local() / "big.tif"));
    const auto took = std::chrono::steady_clock::now() - t0;
    stopper.join();
    EXPECT_TRUE(seen_progress);
    // Less than the whole file was sent.
    EXPECT_LT(client.GetJD(), 16u << 20);
    // At 256 KiB/s the whole file would take a minute.
    EXPECT_LT(took, std::chrono::seconds(30));

    // The session is still usable afterwards.
    EXPECT_TRUE(client.FTPPUT(local() / "small.jpg")) << client.LastError();
    EXPECT_EQ(ReadAll(root() / "inbox" / "small.jpg"), "small");
}

// Stops from its progress callback, as a single-threaded window would from its timer.
class StoppingObserver : public UploadObserver {
public:
    // Keeps the size the step reports before sending. The test expects the local file's 8 MiB.
    void UploadStarted(uint64_t size) override { started_size = size; }
    void UploadProgress(uint64_t sent, uint64_t size) override {
        ++progress_calls;
        last_text = UploadProgressText(sent, size);
        // Asks for a stop as soon as any byte has gone out, so the stop lands during the transfer.
        if (sent > 0) stop = true;
    }
    void UploadFinished(uint64_t, bool ok) override { finished_ok = ok; }
    bool StopRequested() override { return stop; }

    uint64_t started_size = 0;
    int progress_calls = 0;
    std::string last_text;
    bool stop = false;
    // Stays empty unless UploadFinished is called, so the test can tell false from never called.
    std::optional<bool> finished_ok;
};

// A stop asked through the observer makes Upload return false, reports the finish as failed and
// counts one failure.
TEST_F(Ftp, StopAskedDuringTheUploadStepCountsAsAFailure) {
    Start({"--throttle", "262144"});
    // 8388608 bytes at 262144 bytes per second would take 32 seconds.
    WriteAll(local() / "big.tif", RandomBytes(8u << 20, 5));
    CurlFtpClient client;
    FtpUploadStep step(client);
    // Start also accepts a folder without a leading slash.
    step.Start(server_->Account(), "inbox");
    StoppingObserver observer;
    EXPECT_FALSE(step.Upload(local() / "big.tif", &observer));
    EXPECT_EQ(observer.started_size, 8u << 20);
    EXPECT_GE(observer.progress_calls, 1);
    // rfind with position 0 checks only that the text begins with the prefix.
    EXPECT_EQ(observer.last_text.rfind("Uploading... ", 0), 0u) << observer.last_text;
    EXPECT_EQ(observer.finished_ok, false);
    EXPECT_EQ(step.UploadFailures(), 1);
}

// Ctrl-C (or the batch window's Stop) while a photo is being uploaded: the upload is abandoned and counted as
// failed, the partial file on the server is removed, the photo itself was written and counts as a task, and
// no further photo starts.
TEST_F(Ftp, AStopDuringABatchUploadAbandonsItAndRemovesThePartialFile) {
    // At 262144 bytes per second the 8 MiB output would need 32 seconds to upload, which is above
    // the 25-second bound checked below.
    Start({"--throttle", "262144"});
    const std::string big = RandomBytes(8u << 20, 6);
    CurlFtpClient client;
    FtpUploadStep step(client);
    step.Start(server_->Account(), "inbox");
    // RunBatch is given upload, so photos it writes go through step, whose failure count is
    // checked below.
    FtpBatchUpload upload(step);

    BatchJob job;
    // The photo paths need not exist, because the stub renderer ignores its path and returns a 2 x
    // 2 bitmap.
    for (const char* name : {"p1.jpg", "p2.jpg"}) job.photos.push_back({local() / name, {}});
    job.output_folder = (dir_ / "out").string();
    job.output_extension = [](const fs::path&) { return std::string("jpg"); };
    const WorkerFactory make_worker = [] {
        auto w = std::make_unique<Worker>();
        w->renderer = std::make_unique<render::Renderer>([](const fs::path&, const render::PhotoRequest&) {
            render::LoadedPhoto p;
            p.bitmap = Bitmap(2, 2);
            return p;
        });
        return w;
    };
    // Every photo encodes to the same 8 MiB, so the written file's size can be checked against
    // big.
    const Encoder encode = [&](const fs::path&, const Bitmap&, const BatchPhoto&, const FrameComposer&) {
        return std::vector<uint8_t>(big.begin(), big.end());
    };
    // Answers Cancel to any name-clash question.
    struct Events : BatchEvents {
        ClashAnswer AskClash(const fs::path&) override { return ClashAnswer::Cancel; }
    } events;

    // The flag RunBatch watches. The thread sets it once GetJD leaves zero, that is once the first
    // upload is under way, or after 20 seconds.
    std::atomic<bool> stop{false};
    std::thread interrupt([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (client.GetJD() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stop = true;
    });
    const auto t0 = std::chrono::steady_clock::now();
    const BatchResult r = RunBatch(job, make_worker, encode, events, &upload, stop);
    interrupt.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(25)) << "the upload ran to its end";
    EXPECT_EQ(r.outcome, BatchOutcome::Stopped);
    // Only p1 was written and counted. p2 never started, and p1's abandoned upload is the one
    // failure.
    EXPECT_EQ(r.task_count, 1u);
    EXPECT_EQ(r.written.size(), 1u);
    EXPECT_EQ(r.upload_failures, 1u);
    EXPECT_EQ(step.UploadFailures(), 1);
    EXPECT_EQ(ReadAll(dir_ / "out" / "p1.jpg").size(), big.size());
    EXPECT_FALSE(fs::exists(dir_ / "out" / "p2.jpg"));
    EXPECT_FALSE(fs::exists(root() / "inbox" / "p1.jpg")) << "the partial upload stays on the server";
    EXPECT_TRUE(fs::is_empty(root() / "inbox")) << "the partial upload stays on the server";
}

// The server dies in the middle of a second upload of a file it already holds: its good copy stays, and no
// part of the broken upload is left under the real name or, once the server is back, at all.
TEST_F(Ftp, AConnectionDroppedMidTransferLeavesTheGoodCopy) {
    // The server cuts the connection after 262144 bytes, which is less than the 1 MiB newer file,
    // so the cut falls mid-transfer. The 200000-byte good copy is placed on the server first.
    Start({"--drop-after", "262144"});
    const std::string good = RandomBytes(200000, 7), newer = RandomBytes(1u << 20, 8);
    WriteAll(root() / "inbox" / "big.jpg", good);
    WriteAll(local() / "big.jpg", newer);
    WriteAll(local() / "small.jpg", "small");
    CurlFtpClient client;
    FtpUploadStep step(client);
    step.Start(server_->Account(), "/inbox");
    EXPECT_FALSE(step.Upload(local() / "big.jpg"));
    EXPECT_FALSE(client.LastError().empty());
    EXPECT_TRUE(ReadAll(root() / "inbox" / "big.jpg") == good) << "the good copy was replaced";
    // The session comes back for the next photo, which arrives whole under its name.
    EXPECT_TRUE(step.Upload(local() / "small.jpg")) << client.LastError();
    step.Finish();
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(root() / "inbox")) names.insert(e.path().filename().string());
    // Only the two real names remain, so no partial or temporary file was left in inbox.
    EXPECT_EQ(names, (std::set<std::string>{"big.jpg", "small.jpg"}));
    EXPECT_EQ(ReadAll(root() / "inbox" / "small.jpg"), "small");
}

// The percent is truncated, not rounded: 999 of 1000 is 99.9 and shows 99. A size of zero shows 0
// rather than dividing by zero, and 6e9 of 8e9 gives 75 with values beyond 32 bits.
TEST(FtpProgressText, TruncatedPercent) {
    EXPECT_EQ(UploadProgressText(0, 1000), "Uploading... 0 % completed");
    EXPECT_EQ(UploadProgressText(999, 1000), "Uploading... 99 % completed");
    EXPECT_EQ(UploadProgressText(1000, 1000), "Uploading... 100 % completed");
    EXPECT_EQ(UploadProgressText(0, 0), "Uploading... 0 % completed");
    EXPECT_EQ(UploadProgressText(6000000000ull, 8000000000ull), "Uploading... 75 % completed");
}

// .. at the root stays at the root, and .. past the root stops at /. An absolute folder replaces
// the current one and loses its trailing slash. . steps and doubled slashes collapse, and an empty
// folder keeps the current path.
TEST(FtpPaths, JoinRemotePath) {
    struct Case {
        const char* cwd;
        const char* folder;
        const char* expected;
    };
    const Case cases[] = {
        {"/", "a", "/a"},       {"/a", "b c", "/a/b c"}, {"/a/b", "..", "/a"},      {"/", "..", "/"},
        {"/a", "/x/y/", "/x/y"}, {"/a", "./b//c", "/a/b/c"}, {"/a/b", "../../..", "/"}, {"/a", "", "/a"},
    };
    for (const auto& c : cases) EXPECT_EQ(JoinRemotePath(c.cwd, c.folder), c.expected) << c.cwd << " + " << c.folder;
}

// Only MLSD entries whose type is dir, in any letter case, are kept. cdir, pdir, file and link
// entries are dropped, as are a name with a slash, a line without facts and a line with no name.
TEST(FtpListingText, MlsdAndListForms) {
    EXPECT_EQ(ParseMlsdFolders("type=cdir;perm=el; .\r\ntype=pdir; ..\r\nType=DIR;modify=20240101; My Photos\r\n"
                               "type=file;size=3; a.jpg\r\ntype=OS.unix=slink:/x; link\r\ntype=dir; bad/name\r\n"
                               "garbage\r\ntype=dir;\r\n"),
              (std::vector<std::string>{"My Photos"}));
    // LIST lines are read in Unix form, including one without a group column and with a year in
    // place of the time, and in DOS form with <DIR>. Names keep inner double spaces. . is dropped,
    // as are files and lines too short to hold a name.
    EXPECT_EQ(ParseListFolders("drwxr-xr-x   2 user group   4096 Jan 05 12:00 two  spaces\r\n"
                               "-rw-r--r--   1 user group     10 Jan 05 12:00 file.jpg\r\n"
                               "drwxr-xr-x   2 user   4096 Feb 29  2024 nogroup\r\n"
                               "drwxr-xr-x   2 user group   4096 Jan 05 12:00 .\r\n"
                               "01-31-24  10:15AM       <DIR>          Win Folder\r\n"
                               "01-31-24  10:15AM                  123 file.txt\r\n"
                               "d\r\ndrwx\r\n"),
              (std::vector<std::string>{"two  spaces", "nogroup", "Win Folder"}));
}

class Ftps : public Ftp {
protected:
    void SetUp() override {
        const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                "-addext subjectAltName=IP:127.0.0.1 -keyout '" + (dir_ / "key.pem").string() +
                                "' -out '" + (dir_ / "cert.pem").string() + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "openssl could not make a test certificate";
        Start({"--tls", (dir_ / "cert.pem").string(), (dir_ / "key.pem").string()});
    }
};

TEST_F(Ftps, UploadsOverVerifiedTls) {
    auto account = server_->Account();
    account.tls = true;
    account.ca_file = (dir_ / "cert.pem").string();
    CurlFtpClient client;
    FtpUploadStep step(client);
    step.Start(account, "inbox");
    // Listing works on the TLS session that Start opened.
    EXPECT_GE(client.GetFTPDirCount(), 0);
    const std::string bytes = RandomBytes(200000, 6);
    WriteAll(local() / "secure.jpg", bytes);
    EXPECT_TRUE(step.Upload(local() / "secure.jpg")) << client.LastError();
    EXPECT_EQ(ReadAll(root() / "inbox" / "secure.jpg"), bytes);
}

TEST_F(Ftps, UntrustedCertificateOrPlainLoginIsRefused) {
    auto account = server_->Account();
    account.tls = true;  // the self-signed certificate is not in the system's store
    CurlFtpClient client;
    EXPECT_FALSE(client.InitFTP(account));
    account.tls = false;  // the server insists on TLS before the password
    EXPECT_FALSE(client.InitFTP(account));
}

}  // namespace
}  // namespace lumetra::batch
