// `lumetra ftp` and `lumetra check-update` end to end: a scratch home folder, a private keyring, a real FTP
// server and a real HTTP server.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "../support/server_process.h"
#include "../support/run_command.h"
#include "../support/temp_dir.h"
#include "core/platform/legacy_password.h"
#include "core/platform/settings.h"

namespace {

namespace fs = std::filesystem;
using lumetra::testing::ReadAll;
using lumetra::testing::ServerProcess;
using lumetra::testing::TempDir;
using lumetra::testing::WriteAll;

using Result = lumetra::testing::CommandResult;

// Runs lumetra with HOME in `home` (so its data folder is home/Documents/...) and the given session bus.
Result Lumetra(const fs::path& home, const std::string& bus, const std::string& args) {
    // The arguments are appended unquoted, so callers can add shell redirections such as 3<'file'
    // or </dev/null, which the shell sets up before lumetra starts. Only the home, config and bus
    // values are wrapped in single quotes.
    const std::string cmd = "env HOME='" + home.string() + "' XDG_CONFIG_HOME='" + (home / ".config").string() +
                            "' DBUS_SESSION_BUS_ADDRESS='" + bus + "' " + LUMETRA_BINARY_DIR "/src/cli/lumetra " +
                            args;
    return lumetra::testing::RunCommand(cmd);
}

// The settings file inside the data folder that the command makes under home/Documents. The tests
// read it to check what was stored, and its parent folder is the data folder itself.
fs::path SetupIni(const fs::path& home) {
    return home / "Documents" / "FennicPhoto Digital Studio" / "Lumetra Studio" / "Setup.ini";
}

// The socket path of this bus address does not exist, so every lookup on the session bus fails.
// That is how these tests run lumetra on a machine with no desktop keyring.
const std::string kNoBus = "unix:path=/nonexistent/bus";

// Each of the three spellings of a password option must exit with 2 and this message. No settings
// file may appear afterwards, so the refusal comes before anything is written.
TEST(FtpCommand, PasswordIsNeverTakenFromTheCommandLine) {
    TempDir home;
    for (const char* args : {"ftp account --host h --password secret", "ftp account --host h --password=secret",
                             "ftp account --host h -p secret"}) {
        auto r = Lumetra(home.path(), kNoBus, args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.out.find("never taken from the command line"), std::string::npos) << r.out;
    }
    EXPECT_FALSE(fs::exists(SetupIni(home.path())));
    // --host is required, so an account given only a port is a usage error.
    EXPECT_EQ(Lumetra(home.path(), kNoBus, "ftp account --port 21").status, 2);  // no host
    // 99999 is above the highest TCP port, 65535, and is refused with status 2. The empty stdin
    // gives the password descriptor nothing to read.
    EXPECT_EQ(Lumetra(home.path(), kNoBus, "ftp account --host h --port 99999 --password-fd 0 </dev/null").status, 2);
}

// With no reachable keyring the account's fields still go to Setup.ini, the run exits with 3, and
// the password text appears nowhere in the file.
TEST(FtpCommand, WithoutAKeyringTheAccountIsSavedButThePasswordIsNot) {
    TempDir home;
    WriteAll(home / "pw.txt", "Sup3r-Secret\n");
    // The shell opens pw.txt on descriptor 3 of the child, which --password-fd 3 then reads. The
    // trailing newline in the file ends the password line.
    auto r = Lumetra(home.path(), kNoBus,
                     "ftp account --host ftp.example.org --port 2121 --user anna --dir /web --password-fd 3 3<'" +
                         (home / "pw.txt").string() + "'");
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_NE(r.out.find("NOT stored"), std::string::npos) << r.out;
    const std::string ini = ReadAll(SetupIni(home.path()));
    EXPECT_NE(ini.find("FtpHostname=ftp.example.org"), std::string::npos) << ini;
    EXPECT_NE(ini.find("FtpPort=2121"), std::string::npos) << ini;
    // The password must not reach the settings file in any form that contains its plain text.
    EXPECT_EQ(ini.find("Sup3r-Secret"), std::string::npos) << ini;
    // The first start made the data folder with its sub-folders.
    EXPECT_TRUE(fs::is_directory(SetupIni(home.path()).parent_path() / "OutputPic"));
}

// A password already kept in the legacy scrambled form must survive a later account update whose
// new password cannot go to the keyring.
TEST(FtpCommand, WithoutAKeyringTheOlderStoredPasswordIsKept) {
    TempDir home;
    const fs::path data = SetupIni(home.path()).parent_path();
    fs::create_directories(data);
    {
        // The inner block ends this Settings object before lumetra is run on the same folder.
        lumetra::platform::Settings older(data);
        // The scrambled value is written straight under Setup/Ftppassword, the key that
        // ScrambledFtpPassword reads back.
        older.ini().WriteString("Setup", "Ftppassword", lumetra::platform::EncodeLegacyFtpPassword("stillWorks"));
        older.SetFtpHostname("ftp.example.org");
        older.SetFtpUserName("anna");
    }
    WriteAll(home / "pw.txt", "newPw\n");
    auto r = Lumetra(home.path(), kNoBus,
                     "ftp account --host ftp.example.org --user anna --password-fd 3 3<'" +
                         (home / "pw.txt").string() + "'");
    // Exit 3 again, because the keyring is unreachable. The check below then shows that "newPw"
    // did not replace the stored value.
    EXPECT_EQ(r.status, 3) << r.out;
    const lumetra::platform::Settings after(data);
    EXPECT_EQ(after.FtpHostname(), "ftp.example.org");
    // Decoding what is stored gives back the first password, so the failed update left it
    // untouched.
    EXPECT_EQ(lumetra::platform::DecodeLegacyFtpPassword(after.ScrambledFtpPassword()), "stillWorks");
}

// A server without a desktop keyring: the account's fields are stored, the password comes with each run.
TEST(FtpCommand, RunTakesThePasswordFromAFileDescriptor) {
    // An FTP upload during run, where the password comes only from a descriptor and is never
    // saved.
    TempDir scratch;
    fs::create_directories(scratch / "server" / "inbox");
    // The test server prints its listening port on its first output line. first_line() is passed
    // to --port below.
    ServerProcess ftp({"/usr/bin/python3", LUMETRA_SOURCE_DIR "/tests/batch/ftp_server.py", "--root",
                       (scratch / "server").string(), "--user", "anna", "--password", "One-Run-Pw"});
    ASSERT_TRUE(ftp.ready());
    const fs::path home = scratch / "home";
    fs::create_directories(home);
    WriteAll(scratch / "pw.txt", "One-Run-Pw\n");
    const std::string pw_fd = " --ftp-password-fd 3 3<'" + (scratch / "pw.txt").string() + "'";
    // This saves the account with an empty password, because stdin is /dev/null. Its status is not
    // checked; only the runs below are.
    Lumetra(home, kNoBus, "ftp account --host 127.0.0.1 --port " + ftp.first_line() +
                              " --user anna --dir /inbox --password-fd 0 </dev/null");

    // LUMETRA_SOURCE_DIR is a string literal macro, so it joins the neighbouring literals at
    // compile time. The later std::string wrap is needed because "+" follows it.
    const std::string run = "run --project '" LUMETRA_SOURCE_DIR "/examples/designs/corner-copyright.wtl' '" +
                            std::string(LUMETRA_SOURCE_DIR) + "/examples/photos/lake.jpg' --on-clash overwrite --ftp";
    // Without --ftp-password-fd there is no password from any source, so the run ends with 3 and
    // nothing reaches the server.
    auto without = Lumetra(home, kNoBus, run + " -o '" + (scratch / "a").string() + "'");
    EXPECT_EQ(without.status, 3) << without.out;
    EXPECT_FALSE(fs::exists(scratch / "server" / "inbox" / "lake.jpg"));

    auto with = Lumetra(home, kNoBus, run + " -o '" + (scratch / "b").string() + "'" + pw_fd);
    EXPECT_EQ(with.status, 0) << with.out;
    EXPECT_NE(with.out.find("1 image(s) has been uploaded successfully"), std::string::npos) << with.out;
    // The uploaded file must be byte for byte the file the run wrote to its own output folder.
    EXPECT_EQ(ReadAll(scratch / "server" / "inbox" / "lake.jpg"), ReadAll(scratch / "b" / "lake.jpg"));
    // The password must not be echoed in the output or saved to the settings file.
    EXPECT_EQ(with.out.find("One-Run-Pw"), std::string::npos) << with.out;
    EXPECT_EQ(ReadAll(SetupIni(home)).find("One-Run-Pw"), std::string::npos);

    // --ftp-password-fd without --ftp is a usage error and gives 2.
    EXPECT_EQ(Lumetra(home, kNoBus, "run --ftp-password-fd 3 -o x --project p.wtl y.jpg").status, 2);
}

// The whole path through a real keyring: store, show, upload three files with one missing, list,
// and then fail without the bus.
TEST(FtpCommand, StoredAccountUploadsWithThePasswordFromTheKeyring) {
    TempDir scratch;
    // The script starts a private keyring session and prints its bus address first. Anything that
    // does not start with "unix:" means it could not start, and the test is skipped.
    ServerProcess keyring({"/bin/sh", LUMETRA_SOURCE_DIR "/tests/platform/keyring_session.sh",
                           (scratch / "keyring").string()});
    // rfind with start position 0 matches only at the beginning, so it works as a starts-with
    // check.
    if (!keyring.ready() || keyring.first_line().rfind("unix:", 0) != 0)
        GTEST_SKIP() << "no private keyring could be started (needs dbus-run-session and gnome-keyring-daemon)";
    fs::create_directories(scratch / "server" / "inbox");
    ServerProcess ftp({"/usr/bin/python3", LUMETRA_SOURCE_DIR "/tests/batch/ftp_server.py", "--root",
                       (scratch / "server").string(), "--user", "anna", "--password", "Sup3r-Secret"});
    ASSERT_TRUE(ftp.ready());
    const fs::path home = scratch / "home";
    fs::create_directories(home);
    WriteAll(scratch / "pw.txt", "Sup3r-Secret\n");

    auto stored = Lumetra(home, keyring.first_line(),
                          "ftp account --host 127.0.0.1 --port " + ftp.first_line() +
                              " --user anna --dir /inbox --password-fd 3 3<'" + (scratch / "pw.txt").string() + "'");
    ASSERT_EQ(stored.status, 0) << stored.out;
    // The password went to the keyring, so the settings file must not contain it.
    EXPECT_EQ(ReadAll(SetupIni(home)).find("Sup3r-Secret"), std::string::npos);
    // "ftp account" with no options only shows the stored account and says where the password is
    // kept.
    auto shown = Lumetra(home, keyring.first_line(), "ftp account");
    EXPECT_NE(shown.out.find("stored in the keyring"), std::string::npos) << shown.out;

    fs::create_directories(scratch / "out");
    WriteAll(scratch / "out" / "a.jpg", "first photo");
    WriteAll(scratch / "out" / "b.jpg", "second photo");
    // The missing file in the middle must not stop the two files around it from being uploaded.
    auto up = Lumetra(home, keyring.first_line(),
                      "ftp upload '" + (scratch / "out" / "a.jpg").string() + "' '" +
                          (scratch / "out" / "missing.jpg").string() + "' '" + (scratch / "out" / "b.jpg").string() +
                          "'");
    // One failed file out of three gives exit status 1 and the counts "2 uploaded, 1 failed" in
    // the summary.
    EXPECT_EQ(up.status, 1) << up.out;
    EXPECT_NE(up.out.find("FTP: 2 image(s) has been uploaded successfully, 1 image(s) failed."), std::string::npos)
        << up.out;
    EXPECT_EQ(ReadAll(scratch / "server" / "inbox" / "a.jpg"), "first photo");
    EXPECT_EQ(ReadAll(scratch / "server" / "inbox" / "b.jpg"), "second photo");

    auto listed = Lumetra(home, keyring.first_line(), "ftp verify");
    EXPECT_EQ(listed.status, 0) << listed.out;
    // The listing must start with the account's folder, "/inbox", on its own first line.
    EXPECT_EQ(listed.out.rfind("/inbox\n", 0), 0u) << listed.out;

    // Without the keyring the stored password is out of reach: the run does not start.
    auto refused = Lumetra(home, kNoBus, "ftp upload '" + (scratch / "out" / "a.jpg").string() + "'");
    // The account is stored, but its password is in a keyring that kNoBus cannot reach, so the
    // upload fails to connect and exits with 3.
    EXPECT_EQ(refused.status, 3);
    EXPECT_NE(refused.out.find("FTP service connection failed."), std::string::npos) << refused.out;
}

// check-update against a local HTTP server serving scratch/web. Each file's first line is a
// version, then the notes, then lines holding <link> and <download>.
TEST(CheckUpdateCommand, PrintsTheOutcome) {
    TempDir scratch;
    fs::create_directories(scratch / "web");
    ServerProcess http({"/usr/bin/python3", LUMETRA_SOURCE_DIR "/tests/platform/http_server.py",
                        (scratch / "web").string()});
    ASSERT_TRUE(http.ready());
    WriteAll(scratch / "web" / "new.txt", "7.8\nBetter fonts.\n<link>x\n<download>");
    WriteAll(scratch / "web" / "same.txt", "7.7\nNothing\n<download>");
    // first_line() of the HTTP server is its port, and each case appends a file name to this base.
    const std::string base = "--address http://127.0.0.1:" + http.first_line() + "/";

    auto fresh = Lumetra(scratch.path(), kNoBus, "check-update " + base + "new.txt");
    EXPECT_EQ(fresh.status, 0);
    EXPECT_NE(fresh.out.find("A new version is available.\nBetter fonts.\n"), std::string::npos) << fresh.out;
    EXPECT_NE(fresh.out.find("Download: https://"), std::string::npos) << fresh.out;
    // After the request, agent.txt in the served folder must read exactly "lumetra".
    EXPECT_EQ(ReadAll(scratch / "web" / "agent.txt"), "lumetra");

    auto same = Lumetra(scratch.path(), kNoBus, "check-update " + base + "same.txt");
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, "You have the latest version.\nNo update is available.\n");
    // With --auto, "no update" prints nothing at all and still exits with 0.
    auto quiet = Lumetra(scratch.path(), kNoBus, "check-update --auto " + base + "same.txt");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");

    // A file the server does not have is reported as a network problem with exit status 3.
    auto missing = Lumetra(scratch.path(), kNoBus, "check-update " + base + "missing.txt");
    EXPECT_EQ(missing.status, 3);
    EXPECT_EQ(missing.out, "Cannot check for updates. Please check your network connection.\n");
}

}  // namespace
