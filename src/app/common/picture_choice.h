#pragma once
// How a panel asks the user for a picture: from a file, or from the template gallery. Neither waits: the
// answer comes to `chosen`. The gallery window itself lives in gallery/; the window registry hands the panels
// a way to open it through AppContext::openGallery, so no panel depends on that window.

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <vector>

class QWidget;

namespace lumetra::app {

inline const char* const kPictureFilter =
    "(*.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff *.tga *.webp *.psd *.pcx *.ico *.heic *.pnm *.ppm *.jp2)";

// The open dialog of pictures, window-modal to `owner`; `chosen` runs with the file the user picked.
void OpenPictureFile(QWidget* owner, const QString& filter, std::function<void(const QString& path)> chosen);

// The folders the gallery shows.
struct GalleryFolders {
    std::vector<std::filesystem::path> programFolders;  // installed with the program, never written
    std::filesystem::path userFolder;                   // Add copies here; only its files can be deleted
    bool patternsOnly = false;                          // list only pictures with transparency
};
// Runs with the chosen picture and the pictures the gallery listed.
using GalleryChosen = std::function<void(const QString& choice, const QStringList& files)>;
// Opens the gallery window-modal to `owner`, without waiting.
using GalleryOpener = std::function<void(const GalleryFolders& folders, QWidget* owner, GalleryChosen chosen)>;

}  // namespace lumetra::app
