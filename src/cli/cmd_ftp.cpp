// lumetra ftp: the FTP account batch runs upload with, and uploads with it.
//
// The password is never taken from the command line (where other users can read it in the process list and
// shells keep it in their history): it is typed at the terminal without echo, or read from a file
// descriptor for scripts. It goes to the keyring, never into the settings file.

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/output_flags.h"
#include "cli/password_input.h"
#include "core/base/printable_text.h"
#include "core/batch/ftp_upload.h"
#include "core/platform/credential_store.h"
#include "core/platform/data_dir.h"
#include "core/platform/legacy_password.h"
#include "core/platform/settings.h"

namespace lumetra::cli {
namespace {

namespace fs = std::filesystem;
using platform::Settings;

constexpr const char* kUsageText =
    "Usage: lumetra ftp account                      show the stored account\n"
    "       lumetra ftp account --host H [--port P] [--user U] [--dir D] [--tls|--no-tls]\n"
    "                           [--password-fd N]     store an account\n"
    "       lumetra ftp verify                       log in and list the account's folder\n"
    "       lumetra ftp upload [--] FILE...          upload files with the stored account\n"
    "\n"
    "The password is read from the terminal without echo, or from file descriptor N\n"
    "(up to the first line break). It is kept in the desktop keyring, never in Setup.ini.\n"
    "--tls uses FTP over explicit TLS with a verified certificate; without it the password\n"
    "crosses the network in clear.\n";

// Reports a usage error under the ftp command's name and returns its status.
int Usage(const std::string& why) { return ReportUsageError("ftp", why); }

// Shows the stored fields and whether the keyring holds a password; the password itself is never
// printed.
int ShowAccount(Settings& settings) {
    const auto f = platform::ReadFtpAccountFields(settings);
    std::cout << "host:     " << f.host << "\nport:     " << f.port << "\nuser:     " << f.user
              << "\nfolder:   " << f.dir << "\nFTPS:     " << (f.tls ? "yes" : "no (plain FTP)") << "\npassword: ";
    platform::SecretServiceStore store;
    try {
        std::cout << (store.LoadFtpPassword() ? "stored in the keyring" : "not stored") << "\n";
    } catch (const platform::KeyringUnavailable&) {
        std::cout << "unknown (no keyring available)\n";
    }
    // A scrambled password in the settings file is only mentioned here; it is neither read nor
    // moved.
    if (!settings.ScrambledFtpPassword().empty())
        std::cout << "An older settings file holds a scrambled password; storing the account again moves it "
                     "to the keyring.\n";
    return kOk;
}

int StoreAccount(Settings& settings, const std::vector<std::string>& args) {
    // Starts from the stored account, so any field not given on the command line keeps its stored
    // value.
    platform::FtpAccountFields f = platform::ReadFtpAccountFields(settings);
    int password_fd = -1;
    bool host_given = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and advances i past it; returns false when
        // no argument is left.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string fd_text;
        if (a == "--host") {
            if (!value(f.host)) return Usage("--host needs a value");
            host_given = true;
        } else if (a == "--port") {
            if (!value(f.port)) return Usage("--port needs a value");
        } else if (a == "--user") {
            if (!value(f.user)) return Usage("--user needs a value");
        } else if (a == "--dir") {
            if (!value(f.dir)) return Usage("--dir needs a value");
        } else if (a == "--tls") {
            f.tls = true;
        } else if (a == "--no-tls") {
            f.tls = false;
        } else if (a == "--password-fd") {
            // The value must parse with ParseFd; a missing or bad number is a usage error.
            const auto fd = value(fd_text) ? ParseFd(fd_text) : std::nullopt;
            if (!fd) return Usage("--password-fd needs a number");
            password_fd = *fd;
        } else if (a == "--") {
            // "--" is allowed only as the last argument, since this action takes no operands.
            if (i + 1 < args.size()) return Usage("unexpected argument '" + args[i + 1] + "'");
        } else if (a.rfind("--password", 0) == 0 || a == "-p") {
            return Usage("a password is never taken from the command line; type it at the prompt or use "
                         "--password-fd");
        } else {
            return Usage("unknown option '" + a + "'");
        }
    }
    // --host is required on every store, even when a host is already stored.
    if (!host_given || f.host.empty()) return Usage("--host is required to store an account");
    // The port, whether stored or given, must parse as an integer from 1 to 65535: "0", "70000"
    // and "abc" are all refused.
    if (!platform::ParseIniInteger(f.port) || *platform::ParseIniInteger(f.port) < 1 ||
        *platform::ParseIniInteger(f.port) > 65535)
        return Usage("--port must be a number from 1 to 65535");

    // The password is asked for only after every option has passed, so a bad command never
    // prompts.
    const auto password = password_fd >= 0 ? ReadPasswordFromFd(password_fd) : ReadPasswordFromTerminal();
    // No value back means the descriptor or the terminal could not be read, and nothing is saved.
    if (!password) {
        std::cerr << "lumetra ftp: cannot read the password"
                  << (password_fd >= 0 ? " from file descriptor " + std::to_string(password_fd)
                                       : std::string(" (no terminal; use --password-fd)"))
                  << ".\n";
        return kCannotStart;
    }
    platform::SecretServiceStore store;
    // Saves the fields and hands the password to the keyring; the result tells whether the new
    // password was stored.
    const auto saved = platform::SaveFtpAccount(settings, store, f, *password);
    // The plain-FTP note is printed whatever the keyring result was.
    if (!f.tls)
        std::cerr << "lumetra ftp: note: plain FTP sends the password in clear; use --tls when the server "
                     "offers FTPS.\n";
    // Any result other than kStored ends with kCannotStart, after the message says which earlier
    // password is left.
    if (saved != platform::PasswordSaved::kStored) {
        std::cerr << "lumetra ftp: the account was saved but the new password was NOT stored: no keyring is "
                     "available"
                  << (saved == platform::PasswordSaved::kNoKeyring
                          ? " (the password stored before is kept)"
                          : " (the password stored before belongs to another server or user and was removed)")
                  << ". Start the desktop keyring (Secret Service) "
                     "and store the account again, or give the password to each run with "
                     "'lumetra run --ftp --ftp-password-fd N'.\n";
        return kCannotStart;
    }
    std::cout << "FTP account saved; the password is in the keyring.\n";
    return kOk;
}

int Verify(Settings& settings) {
    platform::SecretServiceStore store;
    std::string dir;
    // Loads the stored account together with its password from the keyring; the stored folder
    // comes back through dir.
    const auto account = batch::LoadStoredFtpAccount(settings, store, &dir);
    // An empty host means no account is stored.
    if (account.host.empty()) {
        std::cerr << "lumetra ftp: no FTP account is stored (see 'lumetra ftp account --help').\n";
        return kCannotStart;
    }
    auto client = batch::MakeFtpClient();
    if (!client->InitFTP(account)) {
        std::cerr << "lumetra ftp: " << batch::kMsgFtpConnectionFailed << " " << client->LastError() << "\n";
        return kCannotStart;
    }
    // An error while changing folder or listing is reported and ends with kCannotStart. FreeFTP
    // runs on both paths.
    try {
        if (!dir.empty()) client->ChangeDir(dir);
        std::cout << client->RetrieveCurrentDir() << "\n";
        const int n = client->GetFTPDirCount();
        for (int i = 0; i < n; ++i) {
            // Only entries for which GetFTPDirName returns a name are printed, each in angle
            // brackets.
            if (auto name = client->GetFTPDirName(i)) std::cout << "<" << *name << ">\n";
        }
    } catch (const Error& e) {
        std::cerr << "lumetra ftp: " << e.what() << "\n";
        client->FreeFTP();
        return kCannotStart;
    }
    client->FreeFTP();
    return kOk;
}

// Draws upload progress on one line of standard error; it prints nothing unless that stream is a
// terminal.
class PrintProgress : public batch::UploadObserver {
public:
    explicit PrintProgress(bool tty) : tty_(tty) {}
    void UploadProgress(uint64_t sent, uint64_t size) override {
        // The carriage return goes back to the start of the line, so each update overwrites the
        // previous one.
        if (tty_) std::cerr << "\r" << batch::UploadProgressText(sent, size) << std::flush;
    }
    void UploadFinished(uint64_t, bool) override {
        // The escape sequence clears the progress text once a file is done.
        if (tty_) std::cerr << "\r\033[K" << std::flush;
    }

private:
    bool tty_;
};

int Upload(Settings& settings, const std::vector<std::string>& args) {
    std::vector<std::string> files;
    bool operands_only = false;
    // Operands are file names: "--" ends the options, and a lone "-" counts as a file.
    for (const auto& a : args) {
        if (!operands_only && a == "--")
            operands_only = true;
        else if (!operands_only && a.size() > 1 && a[0] == '-')
            return Usage("unknown option " + a);
        else
            files.push_back(a);
    }
    if (files.empty()) return Usage("no files to upload");
    platform::SecretServiceStore store;
    std::string dir;
    const auto account = batch::LoadStoredFtpAccount(settings, store, &dir);
    auto client = batch::MakeFtpClient();
    batch::FtpUploadStep step(*client);
    try {
        // Start opens the connection with the account and folder. A connection failure throws
        // FtpConnectionFailed, and then no file is sent.
        step.Start(account, dir);
    } catch (const batch::FtpConnectionFailed& e) {
        std::cerr << "lumetra ftp: " << e.what() << " " << e.detail() << "\n";
        return kCannotStart;
    }
    // isatty(2) checks standard error, where the progress is drawn.
    PrintProgress progress(::isatty(2) == 1);
    for (const auto& f : files) {
        // A failed file is reported with the client's last error, and the loop goes on with the
        // rest.
        if (!step.Upload(f, &progress))
            std::cerr << "lumetra ftp: " << Printable(f) << ": " << Printable(client->LastError()) << "\n";
    }
    step.Finish();
    std::cout << step.SummaryLine() << "\n";
    // The status depends only on the number of failed uploads the step has counted.
    return step.UploadFailures() == 0 ? kOk : kSomeFailed;
}

int RunFtp(const std::vector<std::string>& args) {
    if (args.empty()) return Usage("no action given (account, verify or upload)");
    // Help given as the first argument is answered before any action is chosen.
    if (args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsageText << kExitStatusHelp;
        return kOk;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // The arguments after the action are also checked for help, and this happens before the
    // settings are opened.
    if (WantsHelp(rest)) {
        std::cout << kUsageText << kExitStatusHelp;
        return kOk;
    }
    Settings settings(platform::DataDir());
    // account with no further arguments shows the stored account; with any arguments it stores
    // one.
    if (args[0] == "account") return rest.empty() ? ShowAccount(settings) : StoreAccount(settings, rest);
    if (args[0] == "verify") return rest.empty() ? Verify(settings) : Usage("verify takes no arguments");
    if (args[0] == "upload") return Upload(settings, rest);
    return Usage("unknown subcommand '" + args[0] + "'");
}

}  // namespace
}  // namespace lumetra::cli

// Registers the command as ftp with its one-line description.
LUMETRA_COMMAND("ftp", "store the FTP account, verify it, upload files with it", lumetra::cli::RunFtp);
