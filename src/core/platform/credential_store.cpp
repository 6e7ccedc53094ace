/*
 * Keeps the FTP password in the desktop keyring through libsecret, and falls back to the scrambled
 * password an older settings file may hold. Every keyring call shares one schema keyed by the
 * attribute account = "ftp", and any GError becomes KeyringUnavailable. ReadFtpPassword tries the
 * store first, then the settings file. SaveFtpAccount stores the password before it writes the
 * account fields, and only then removes the scrambled copy. OneRunPassword holds one password in
 * memory and refuses to save it.
 */
#include "core/platform/credential_store.h"

#include <libsecret/secret.h>

#include <memory>

#include "core/base/lazy_library.h"
#include "core/platform/legacy_password.h"
#include "core/platform/settings.h"

namespace {

// Opened on first use: most runs never need it.
#define LUMETRA_SECRET_FUNCTIONS(X) \
    X(secret_password_clear_sync) \
    X(secret_password_free) \
    X(secret_password_lookup_sync) \
    X(secret_password_store_sync) \
    X(g_error_free)
LUMETRA_LAZY_LIBRARY(SecretLibrary, LUMETRA_SONAME_SECRET, "the desktop keyring (libsecret)", LUMETRA_SECRET_FUNCTIONS);
const SecretLibrary& Secret() { return SecretLibrary::Get(); }

}  // namespace

namespace lumetra::platform {

namespace {

const SecretSchema* Schema() {
    // Static so that the c_str pointer in the schema stays valid for as long as the schema does.
    static const std::string name(kCredentialSchema);
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = name.c_str();
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        // The entry with a null name ends libsecret's attribute list.
        s.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

[[noreturn]] void ThrowUnavailable(GError* error) {
    // A failure can arrive without a GError (a store call that returns false), hence the fallback
    // text.
    std::string why = error && error->message ? error->message : "no answer";
    if (error) Secret().g_error_free(error);
    throw KeyringUnavailable("The keyring is not available: " + why);
}

}  // namespace

std::optional<std::string> SecretServiceStore::LoadFtpPassword() {
    GError* error = nullptr;
    gchar* pw = Secret().secret_password_lookup_sync(Schema(), nullptr, &error, "account", "ftp", nullptr);
    if (error) ThrowUnavailable(error);
    // A null result with no error means nothing is stored for the account; the empty optional lets
    // ReadFtpPassword fall back to the settings file.
    if (!pw) return std::nullopt;
    std::string out(pw);
    Secret().secret_password_free(pw);
    return out;
}

void SecretServiceStore::StoreFtpPassword(std::string_view password, std::string_view label_detail) {
    const std::string pw(password);
    std::string label = "Lumetra Studio FTP password";
    if (!label_detail.empty()) label += " (" + std::string(label_detail) + ")";
    GError* error = nullptr;
    const gboolean ok = Secret().secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), pw.c_str(),
                                                   nullptr, &error, "account", "ftp", nullptr);
    if (error || !ok) ThrowUnavailable(error);
}

void SecretServiceStore::ClearFtpPassword() {
    GError* error = nullptr;
    Secret().secret_password_clear_sync(Schema(), nullptr, &error, "account", "ftp", nullptr);
    if (error) ThrowUnavailable(error);
}

std::string ReadFtpPassword(const Settings& settings, CredentialStore& store) {
    try {
        if (auto pw = store.LoadFtpPassword()) return *pw;
    } catch (const KeyringUnavailable&) {
        // Fall through to what an older settings file may hold.
    }
    // Reached when the keyring holds nothing or cannot be reached; a scrambled value that fails to
    // decode yields an empty password.
    try {
        return DecodeLegacyFtpPassword(settings.ScrambledFtpPassword());
    } catch (const Error&) {
        return {};
    }
}

FtpAccountFields ReadFtpAccountFields(const Settings& settings) {
    FtpAccountFields f;
    f.host = settings.FtpHostname();
    f.port = settings.FtpPort();
    f.user = settings.FtpUserName();
    f.dir = settings.FtpDir();
    f.tls = settings.FtpTls();
    return f;
}

PasswordSaved SaveFtpAccount(Settings& settings, CredentialStore& store, const FtpAccountFields& fields,
                             std::string_view password) {
    const auto write_fields = [&] {
        // The setters run in order and stop at the first failure, so the fields before it may
        // already be written.
        const bool written = settings.SetFtpHostname(fields.host) && settings.SetFtpPort(fields.port) &&
                             settings.SetFtpUserName(fields.user) && settings.SetFtpDir(fields.dir) &&
                             settings.SetFtpTls(fields.tls);
        if (!written) throw Error("Cannot write the settings file \"" + settings.path().string() + "\".");
    };
    // Compared before write_fields replaces the stored host and user.
    const bool same_login = settings.FtpHostname() == fields.host && settings.FtpUserName() == fields.user;
    // The scrambled password of an older settings file is the only working password where no keyring is
    // reachable: it goes only once the new one is safely in the keyring.
    try {
        store.StoreFtpPassword(password, fields.user + "@" + fields.host);
    } catch (const KeyringUnavailable&) {
        write_fields();
        // The new password was saved nowhere, so the scrambled one is kept, since it belongs to
        // this same host and user.
        if (same_login) return PasswordSaved::kNoKeyring;
        // A scrambled password for another host or user is removed rather than left in place for
        // the new account.
        if (!settings.ClearScrambledFtpPassword())
            throw Error("Cannot write the settings file \"" + settings.path().string() + "\".");
        return PasswordSaved::kNoKeyringOtherLogin;
    }
    write_fields();
    if (!settings.ClearScrambledFtpPassword())
        throw Error("Cannot write the settings file \"" + settings.path().string() + "\".");
    return PasswordSaved::kStored;
}

std::optional<std::string> OneRunPassword::LoadFtpPassword() { return password_; }

// Always throws, so SaveFtpAccount with this store takes its no-keyring path.
void OneRunPassword::StoreFtpPassword(std::string_view, std::string_view) {
    throw KeyringUnavailable("A password given for one run is stored nowhere.");
}

void OneRunPassword::ClearFtpPassword() {}

}  // namespace lumetra::platform
