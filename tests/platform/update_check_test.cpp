// The update check: parsing the server's text, and the whole check against a real HTTP server.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../support/server_process.h"
#include "../support/temp_dir.h"
#include "core/platform/update_check.h"

namespace lumetra::platform {
namespace {

using lumetra::testing::ReadAll;
using lumetra::testing::ServerProcess;
using lumetra::testing::TempDir;
using lumetra::testing::WriteAll;

// The version 7.8 is above the program's 7.7, so this text announces a new version. A notes line
// follows the version, then a link marker, then a download marker. Both the parsing tests and the
// server tests use it.
const std::string kNotesFile = "7.8\nFaster batch runs.\n<link>https://example.org/notes\n<download>http://x/setup.exe";

// The cases show ParseVersionNumber converting the whole text with the given separator, with
// surrounding spaces and an exponent allowed. It returns an empty optional when anything else
// remains: a trailing CR, a leading letter, a second separator, a bare exponent, or the other
// region's separator.
TEST(UpdateText, VersionNumbers) {
    struct Case {
        const char* text;
        char sep;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"7.8", '.', 7.8},   {" 7.8 ", '.', 7.8}, {"7", '.', 7.0},     {"-1.5", '.', -1.5}, {"1e1", '.', 10.0},
        {"7,8", ',', 7.8},   {"7.8", ',', {}},    {"7.8\r", '.', {}},  {"", '.', {}},       {"v7.8", '.', {}},
        {"7.8.1", '.', {}},  {".", '.', {}},      {"1e", '.', {}},     {"7,8", '.', {}},
    };
    // Printing the text and separator shows which case failed.
    for (const auto& c : cases) EXPECT_EQ(ParseVersionNumber(c.text, c.sep), c.value) << c.text << " " << c.sep;
}

TEST(UpdateText, Outcomes) {
    struct Case {
        std::string text;
        // When true, the check runs on its own: an up-to-date result then carries an empty
        // message, as the paired cases show.
        bool Auto;
        char sep;
        UpdateOutcome outcome;
        std::string notes;
        std::string message;
    };
    // This is the message a check started by the user gets when no newer version is offered.
    const std::string up_to_date(kMsgUpToDate);
    const Case cases[] = {
        // Notes end before the link marker, plus the last character before the download marker.
        {kNotesFile, false, '.', UpdateOutcome::kNewVersion, "Faster batch runs.\n\n", ""},
        {kNotesFile, true, '.', UpdateOutcome::kNewVersion, "Faster batch runs.\n\n", ""},
        // Without a link marker the notes run to the download marker, its last character doubled.
        {"8\nNotes\n<download>", false, '.', UpdateOutcome::kNewVersion, "Notes\n\n", ""},
        {"8\n<download>", false, '.', UpdateOutcome::kNewVersion, "", ""},
        {"7.7\nSame\n<download>", false, '.', UpdateOutcome::kUpToDate, "", up_to_date},
        {"7.7\nSame\n<download>", true, '.', UpdateOutcome::kUpToDate, "", ""},
        {"7.6\n<download>", false, '.', UpdateOutcome::kUpToDate, "", up_to_date},
        // A CR before the LF keeps the version line from converting: it counts as 0.
        {"7.8\r\nNotes\r\n<download>", false, '.', UpdateOutcome::kUpToDate, "", up_to_date},
        // With a comma region, "7.8" does not convert and "7,8" does (against "7,7").
        {kNotesFile, false, ',', UpdateOutcome::kUpToDate, "", up_to_date},
        {"7,8\nKomma\n<download>", false, ',', UpdateOutcome::kNewVersion, "Komma\n\n", ""},
        {"9.0\nNo marker at all\n", false, '.', UpdateOutcome::kNoDownloadMarker, "", ""},
        {"9.0", false, '.', UpdateOutcome::kUpToDate, "", up_to_date},  // no line feed: empty version line
        {"", false, '.', UpdateOutcome::kUpToDate, "", up_to_date},
    };
    for (const auto& c : cases) {
        // The program version uses the same separator as the region, so it always converts and
        // only the server's version line can fail.
        const std::string program = c.sep == ',' ? "7,7" : "7.7";
        const auto r = InterpretUpdateText(c.text, c.Auto, program, c.sep);
        EXPECT_EQ(r.outcome, c.outcome) << c.text;
        EXPECT_EQ(r.notes, c.notes) << c.text;
        EXPECT_EQ(r.message, c.message) << c.text;
    }
}

// A port nothing listens on: bound, then closed.
int DeadPort() {
    // Port 0, left by the zeroed sockaddr_in, makes the kernel pick a free loopback port. Once the
    // socket is closed nothing listens there, so a connection to it is refused.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // getsockname writes the chosen port in network byte order, hence the ntohs below.
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

// Each test starts a Python HTTP server that serves the files in root_. The first line the server
// prints is used as its port in every address.
class UpdateServer : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<ServerProcess>(
            std::vector<std::string>{"/usr/bin/python3", LUMETRA_SOURCE_DIR "/tests/platform/http_server.py",
                                     root_.path().string()});
        // An assertion in SetUp ends the test before any check runs against a server that is not
        // there.
        ASSERT_TRUE(server_->ready()) << "the HTTP test server did not start";
    }

    // The optional file named name plus ".length" holds what the server announces as the length: a
    // byte count such as "20", or "none".
    UpdateCheckResult Check(const std::string& name, const std::string& body, bool Auto, char sep = '.',
                            const char* length = nullptr) {
        WriteAll(root_ / name, body);
        if (length) WriteAll(root_ / (name + ".length"), length);
        UpdateCheckOptions o;
        o.address = "http://127.0.0.1:" + server_->first_line() + "/" + name;
        o.decimal_separator = sep;
        o.program_version = sep == ',' ? "7,7" : "7.7";
        // The server records the agent it receives in agent.txt, which the first server test reads
        // back.
        o.http.agent = "lumetra-studio";
        return CheckNew(Auto, o);
    }

    // Members are destroyed in reverse order, so server_ stops before the served directory goes
    // away.
    TempDir root_;
    std::unique_ptr<ServerProcess> server_;
};

TEST_F(UpdateServer, NewVersionWithNotesSendsTheAgentName) {
    const auto r = Check("qz.txt", kNotesFile, false);
    EXPECT_EQ(r.outcome, UpdateOutcome::kNewVersion);
    EXPECT_EQ(r.notes, "Faster batch runs.\n\n");
    EXPECT_EQ(ReadAll(root_ / "agent.txt"), "lumetra-studio");
}

TEST_F(UpdateServer, UpToDateCrLfAndCommaRegion) {
    auto same = Check("same.txt", "7.7\nNothing new\n<download>", false);
    EXPECT_EQ(same.outcome, UpdateOutcome::kUpToDate);
    // The two sentences are joined by a CR, not an LF.
    EXPECT_EQ(same.message, "You have the latest version.\rNo update is available.");
    EXPECT_EQ(Check("same.txt", "7.7\nNothing new\n<download>", true).message, "");

    // The CR survives the transfer, so the version line fails to convert just as in the parsing
    // test, and the result reads as up to date.
    EXPECT_EQ(Check("crlf.txt", "7.8\r\nNotes\r\n<download>", false).outcome, UpdateOutcome::kUpToDate);
    EXPECT_EQ(Check("comma.txt", kNotesFile, false, ',').outcome, UpdateOutcome::kUpToDate);
}

// "7.8\nShort\n<download>" is 3+1+5+1+10 = 20 bytes. The notes run to the marker with its last
// character doubled, giving "Short\n\n".
TEST_F(UpdateServer, OnlyContentLengthBytesAreUsed) {
    // Announced: "7.8\nShort\n<download>" (20 bytes); the rest must not reach the notes.
    const std::string body = "7.8\nShort\n<download>EXTRA<link>\n<download>";
    auto r = Check("long.txt", body, false, '.', "20");
    EXPECT_EQ(r.outcome, UpdateOutcome::kNewVersion);
    EXPECT_EQ(r.notes, "Short\n\n");
    // Cut before the marker, the file announces nothing.
    EXPECT_EQ(Check("cut.txt", body, false, '.', "12").outcome, UpdateOutcome::kNoDownloadMarker);
}

TEST_F(UpdateServer, NoContentLengthMissingFileOrNoServerIsANetworkProblem) {
    // A response without a length is reported the same way as a failed connection.
    auto none = Check("nolength.txt", kNotesFile, false, '.', "none");
    EXPECT_EQ(none.outcome, UpdateOutcome::kNoConnection);
    EXPECT_EQ(none.message, "Cannot check for updates. Please check your network connection.");
    EXPECT_EQ(Check("nolength.txt", kNotesFile, true, '.', "none").message, "");

    UpdateCheckOptions o;
    o.address = "http://127.0.0.1:" + server_->first_line() + "/missing.txt";
    // A file the server does not have also counts as no connection.
    EXPECT_EQ(CheckNew(false, o).outcome, UpdateOutcome::kNoConnection);

    o.address = "http://127.0.0.1:" + std::to_string(DeadPort()) + "/update/qz.txt";
    const auto dead = CheckNew(false, o);
    EXPECT_EQ(dead.outcome, UpdateOutcome::kNoConnection);
    EXPECT_EQ(dead.message, "Cannot check for updates. Please check your network connection.");
    // A check that runs on its own stays silent even on a network failure.
    EXPECT_EQ(CheckNew(true, o).message, "");
}

TEST_F(UpdateServer, EightBitTextIsReadAsLatin1) {
    // The byte E9 is é in Latin-1. The notes come back as its UTF-8 form, C3 A9.
    const auto r = Check("latin1.txt", "8\nCaf\xE9\n<download>", false);
    EXPECT_EQ(r.outcome, UpdateOutcome::kNewVersion);
    EXPECT_EQ(r.notes, "Caf\xC3\xA9\n\n");
}

}  // namespace
}  // namespace lumetra::platform
