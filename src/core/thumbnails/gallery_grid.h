#pragma once
// The template gallery's grid and folders: where each 66 × 66 square lies, which cell a click hits, which
// files the gallery lists, and the name a picture added to the user's folder gets.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/imaging/geometry.h"

namespace lumetra::thumbnails {

inline constexpr int kGalleryColumnPitch = 73;
inline constexpr int kGalleryRowPitch = 66;
inline constexpr int kGalleryColumns = 6;  // at the gallery's default width

// Columns whose squares fit a grid `width` pixels wide (at least one): six from 440 pixels.
int GalleryColumnsFor(int width);
// Top-left corner of the square of cell `index`: (73·c + 9, 66·r + 4).
IntPoint GallerySquareOrigin(int index, int columns = kGalleryColumns);
// Height of the grid surface for `count` pictures: rows · 66 + 18.
int GalleryGridHeight(int count, int columns = kGalleryColumns);
// The cell under (x, y) of the grid surface, or −1 when there is none: (y div 66) · columns + (x − 20) div
// 73, truncated toward zero, and only while x lies within the columns.
int GalleryHitTest(int x, int y, int count, int columns = kGalleryColumns);

// Whether a file's extension (with or without its dot, any case) is one of the picture types the gallery
// shows.
bool GalleryAcceptsExtension(std::string_view extension);

// The picture files of the folders together, each folder's files sorted by name, folders in the given order;
// a file name met again in a later folder is listed again (both files exist). Folders that do not exist give
// nothing.
std::vector<std::filesystem::path> GalleryFiles(const std::vector<std::filesystem::path>& folders);

// The name a picture added to the gallery gets: n = `listed` + 1 written with at least two digits, then
// the chosen file's extension as given; n goes up while `taken` says the name is in use.
std::string GalleryAddedName(size_t listed, const std::filesystem::path& chosen,
                             const std::function<bool(const std::string&)>& taken);

}  // namespace lumetra::thumbnails
