#pragma once
// What the desktop program's windows share: the data folder, its settings file, the program's own folder of
// pictures and sounds, and the addresses of the product's web pages.

#include <QString>
#include <QUrl>

#include <filesystem>

#include "app/common/picture_choice.h"
#include "app/common/qt_interop.h"
#include "core/platform/settings.h"

class QWidget;

namespace lumetra::app {

// The product's web site, support mail and social page: settings of [Setup], with these defaults.
inline constexpr const char* kDefaultWebSite = "https://www.fennicphoto.com";
inline constexpr const char* kDefaultSupportMail = "support@fennicphoto.com";
inline constexpr const char* kDefaultSocialPage = "https://www.facebook.com/fennicphoto";

struct AppContext {
    explicit AppContext(const std::filesystem::path& data_dir);

    std::filesystem::path dataDir;
    platform::Settings settings;
    bool introPending = false;
    // Opens the template gallery for the panels that take a logo, a texture or a pattern; set by the window
    // registry (empty: the gallery buttons do nothing).
    GalleryOpener openGallery;

    QUrl webSite() const;                      // WebSite: http(s) only, else the default
    QUrl webPage(const QString& path) const;   // the site followed by a path ("/layer.html")
    QUrl supportMail() const;                  // SupportMail as a mailto: address
    QUrl socialPage() const;                   // SocialPage: http(s) only, else the default
    QUrl downloadAddress() const;              // the installer download (https only; empty otherwise)
    // The completion sound shown by the settings window: SoundFile, else Complete.wav in the data folder,
    // else the program's own Complete.wav.
    QString defaultSoundFile() const;
};

// Opens a web page in the user's browser. Only http and https addresses (and mailto: for mail) are passed
// on: a setting must not make the desktop open a local file or start a program. When the page cannot be
// opened, `owner` (when given) says so in a message.
bool OpenWebAddress(const QUrl& url, QWidget* owner = nullptr);

}  // namespace lumetra::app
