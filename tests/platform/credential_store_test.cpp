// The FTP password in a real Secret Service keyring: a private session bus with gnome-keyring-daemon,
// started for this test program and stopped after it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../support/server_process.h"
#include "../support/temp_dir.h"
#include "core/platform/credential_store.h"
#include "core/platform/legacy_password.h"
#include "core/platform/settings.h"

namespace lumetra::platform {
namespace {

using lumetra::testing::ReadAll;
using lumetra::testing::ServerProcess;
using lumetra::testing::TempDir;

class Keyring : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new TempDir();
        const char* script = LUMETRA_SOURCE_DIR "/tests/platform/keyring_session.sh";
        if (!std::filesystem::exists("/usr/bin/gnome-keyring-daemon") ||
            !std::filesystem::exists("/usr/bin/dbus-run-session"))
            return;
        session_ = new ServerProcess({"/bin/sh", script, scratch_->path().string()});
        if (session_->ready() && session_->first_line().rfind("unix:", 0) == 0) {
            // libsecret in this process talks to the private bus from now on.
            setenv("DBUS_SESSION_BUS_ADDRESS", session_->first_line().c_str(), 1);
            available_ = true;
        }
    }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
        delete scratch_;
        scratch_ = nullptr;
    }
    void SetUp() override {
        if (!available_)
            GTEST_SKIP() << "no private keyring could be started (needs dbus-run-session and gnome-keyring-daemon)";
    }

    static inline TempDir* scratch_ = nullptr;
    static inline ServerProcess* session_ = nullptr;
    static inline bool available_ = false;
};

TEST_F(Keyring, StoresReplacesAndClearsThePassword) {
    SecretServiceStore store;
    store.ClearFtpPassword();
    EXPECT_EQ(store.LoadFtpPassword(), std::nullopt);
    store.StoreFtpPassword("first p\xC3\xA4ss", "anna@ftp.example.org");
    EXPECT_EQ(SecretServiceStore().LoadFtpPassword(), "first p\xC3\xA4ss");
    store.StoreFtpPassword("second", "anna@ftp.example.org");
    EXPECT_EQ(SecretServiceStore().LoadFtpPassword(), "second");
    store.ClearFtpPassword();
    EXPECT_EQ(store.LoadFtpPassword(), std::nullopt);
}

TEST_F(Keyring, AccountSavedThenReadAtTheNextStart) {
    TempDir dir;
    Settings settings(dir.path());
    // An older file still holds a scrambled password: saving the account empties it.
    settings.ini().WriteString("Setup", "Ftppassword", EncodeLegacyFtpPassword("legacyPw"));
    {
        SecretServiceStore store;
        store.ClearFtpPassword();
        EXPECT_EQ(ReadFtpPassword(settings, store), "legacyPw");
        FtpAccountFields fields{"127.0.0.1", "2121", "anna", "/photos", false};
        EXPECT_EQ(SaveFtpAccount(settings, store, fields, "keyring-only-Pw"), PasswordSaved::kStored);
    }
    const std::string file = ReadAll(settings.path());
    EXPECT_EQ(file.find("keyring-only-Pw"), std::string::npos);
    EXPECT_EQ(settings.ScrambledFtpPassword(), "");

    SecretServiceStore next_start;
    EXPECT_EQ(ReadFtpPassword(Settings(dir.path()), next_start), "keyring-only-Pw");
}

// A keyring that cannot be reached, as on a server without a desktop session.
class NoKeyring final : public CredentialStore {
public:
    std::optional<std::string> LoadFtpPassword() override { throw KeyringUnavailable("no keyring"); }
    void StoreFtpPassword(std::string_view, std::string_view) override { throw KeyringUnavailable("no keyring"); }
    void ClearFtpPassword() override { throw KeyringUnavailable("no keyring"); }
};

TEST(SaveFtpAccount, WithoutAKeyringTheWorkingPasswordStaysWithItsOwnServer) {
    TempDir dir;
    Settings settings(dir.path());
    settings.ini().WriteString("Setup", "Ftppassword", EncodeLegacyFtpPassword("stillWorks"));
    settings.SetFtpHostname("ftp.example.org");
    settings.SetFtpUserName("anna");
    NoKeyring store;

    // Same server and user: the other fields change, the working password stays.
    EXPECT_EQ(SaveFtpAccount(settings, store, {"ftp.example.org", "2121", "anna", "/web", true}, "newPw"),
              PasswordSaved::kNoKeyring);
    const Settings reread(dir.path());
    EXPECT_EQ(ReadFtpPassword(reread, store), "stillWorks");
    EXPECT_EQ(ReadFtpAccountFields(reread).dir, "/web");
    EXPECT_EQ(ReadAll(reread.path()).find("newPw"), std::string::npos);

    // Another server: the older password is dropped rather than offered to it.
    EXPECT_EQ(SaveFtpAccount(settings, store, {"other.example.net", "21", "anna", "/", true}, "newPw"),
              PasswordSaved::kNoKeyringOtherLogin);
    const Settings after(dir.path());
    EXPECT_EQ(ReadFtpAccountFields(after).host, "other.example.net");
    EXPECT_EQ(ReadFtpPassword(after, store), "");
}

TEST(OneRunPassword, IsHandedOutAndNeverStored) {
    TempDir dir;
    Settings settings(dir.path());
    settings.ini().WriteString("Setup", "Ftppassword", EncodeLegacyFtpPassword("older"));
    settings.SetFtpHostname("h");
    settings.SetFtpUserName("u");
    OneRunPassword store("for-this-run");
    EXPECT_EQ(ReadFtpPassword(settings, store), "for-this-run");
    // Saving the same account with it stores nothing and erases nothing.
    EXPECT_NE(SaveFtpAccount(settings, store, {"h", "21", "u", "", false}, "x"), PasswordSaved::kStored);
    EXPECT_EQ(DecodeLegacyFtpPassword(Settings(dir.path()).ScrambledFtpPassword()), "older");
}

}  // namespace
}  // namespace lumetra::platform
