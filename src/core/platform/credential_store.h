#pragma once
// The FTP password in the desktop keyring (Secret Service, through libsecret), under an entry of the
// program's own. The settings file never holds a password: when no keyring can be reached the password is
// simply not stored, and the caller is told so.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/base/error.h"

namespace lumetra::platform {

class Settings;

// No Secret Service answered (no session bus, no keyring daemon, a locked keyring that cannot prompt).
class KeyringUnavailable : public Error {
public:
    using Error::Error;
};

// The schema name of the program's entry; its one attribute "account" is "ftp".
inline constexpr std::string_view kCredentialSchema = "com.fennicphoto.LumetraStudio.Password";

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // nullopt when the keyring holds no FTP password; throws KeyringUnavailable.
    virtual std::optional<std::string> LoadFtpPassword() = 0;
    // Replaces the stored password; throws KeyringUnavailable.
    virtual void StoreFtpPassword(std::string_view password, std::string_view label_detail) = 0;
    virtual void ClearFtpPassword() = 0;
};

// The Secret Service keyring of the session.
class SecretServiceStore final : public CredentialStore {
public:
    std::optional<std::string> LoadFtpPassword() override;
    void StoreFtpPassword(std::string_view password, std::string_view label_detail) override;
    void ClearFtpPassword() override;
};

// A password given for one run (read from a file descriptor, typed at a prompt): handed out as if the
// keyring held it, and kept nowhere else. Storing into it fails.
class OneRunPassword final : public CredentialStore {
public:
    explicit OneRunPassword(std::string password) : password_(std::move(password)) {}
    std::optional<std::string> LoadFtpPassword() override;
    void StoreFtpPassword(std::string_view password, std::string_view label_detail) override;
    void ClearFtpPassword() override;

private:
    std::string password_;
};

// The password for the account window and the batch run: the keyring's, or when it holds none (or cannot
// be reached) the unscrambled `ScrambledFtpPassword` of an older settings file, or "".
std::string ReadFtpPassword(const Settings& settings, CredentialStore& store);

struct FtpAccountFields {
    std::string host;
    std::string port = "21";
    std::string user;
    std::string dir;
    bool tls = false;
};

enum class PasswordSaved {
    kStored,
    kNoKeyring,             // same host and user: the fields saved, the older password kept
    kNoKeyringOtherLogin,   // another host or user: the fields saved, the older password dropped
};

// What the account window's OK does: the four fields into the settings, the password into the keyring, and
// `ScrambledFtpPassword` emptied once the new password is stored. When the password cannot be stored it is kept
// nowhere; a password stored before stays as it was when the account keeps its host and user, and is dropped
// when they change, so it is never sent to a server it was not meant for.
// Throws Error when the settings file cannot be written.
PasswordSaved SaveFtpAccount(Settings& settings, CredentialStore& store, const FtpAccountFields& fields,
                             std::string_view password);

// The account as the settings and the keyring hold it.
FtpAccountFields ReadFtpAccountFields(const Settings& settings);

}  // namespace lumetra::platform
