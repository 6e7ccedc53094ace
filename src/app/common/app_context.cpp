/*
 * Reads the web and mail addresses from the setup section of the settings and checks each before
 * use. A value that is missing or unacceptable falls back to the compiled default. Every setup
 * value is trimmed first. OpenWebAddress limits by scheme what may reach the desktop opener, then
 * hands over to OpenOrTell, which reports an opener failure.
 */
#include "app/common/app_context.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>

#include "app/common/desktop_open.h"
#include "app/common/message_window.h"
#include "core/platform/data_dir.h"

namespace lumetra::app {

namespace {

// Reads key from the setup section with def as the fallback, then strips surrounding blanks.
QString ReadSetup(const platform::Settings& settings, const char* key, const char* def) {
    return QString::fromStdString(settings.ini().ReadString(platform::kSetupSection, key, def)).trimmed();
}

QUrl WebUrl(const QString& text, const char* def) {
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
        !url.host().isEmpty())
        return url;
    return QUrl(QString::fromLatin1(def));
}

}  // namespace

AppContext::AppContext(const std::filesystem::path& data_dir) : dataDir(data_dir), settings(data_dir) {}

QUrl AppContext::webSite() const { return WebUrl(ReadSetup(settings, "WebSite", kDefaultWebSite), kDefaultWebSite); }

QUrl AppContext::webPage(const QString& path) const {
    QString base = webSite().toString(QUrl::StripTrailingSlash);
    return QUrl(base + path);
}

QUrl AppContext::supportMail() const {
    QString mail = ReadSetup(settings, "SupportMail", kDefaultSupportMail);
    // An address only: no header fields or a second recipient smuggled in.
    if (mail.isEmpty() || mail.contains(QLatin1Char('?')) || mail.contains(QLatin1Char(',')) ||
        !mail.contains(QLatin1Char('@')) || mail.contains(QLatin1Char(' ')))
        mail = QString::fromLatin1(kDefaultSupportMail);
    return QUrl(QStringLiteral("mailto:") + mail);
}

QUrl AppContext::socialPage() const {
    return WebUrl(ReadSetup(settings, "SocialPage", kDefaultSocialPage), kDefaultSocialPage);
}

QUrl AppContext::downloadAddress() const {
    const QUrl url(QString::fromStdString(settings.DownloadAddress()), QUrl::StrictMode);
    // Unlike the other addresses there is no default here: a missing, invalid or non-https value
    // yields an empty QUrl.
    if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()) return url;
    return {};
}

QString AppContext::defaultSoundFile() const {
    const QString shown = ToQString(settings.SoundFileShown());
    // The configured sound wins when it names an existing file. Otherwise the program's own
    // Complete.wav is used, and if that is missing too, the configured value is returned anyway.
    if (QFileInfo(shown).isFile()) return shown;
    const QString own = ToQString(platform::ProgramDataFolder() / "Complete.wav");
    return QFileInfo(own).isFile() ? own : shown;
}

bool OpenWebAddress(const QUrl& url, QWidget* owner) {
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http") &&
                           scheme != QLatin1String("mailto"))) {
        // An invalid address or one of another scheme gets the message here, without the opener
        // being tried.
        if (owner) OpenMessage(owner, CannotOpenMessage(url), MessageButtons::kOkOnly);
        return false;
    }
    return OpenOrTell(owner, url);
}

}  // namespace lumetra::app
