#pragma once
// The photo list: the photos a batch run processes and the editor previews. Each photo is read for its
// header and metadata only, never its pixels. Photos keep a stable id for as long as they are in the list,
// so threads and windows refer to them by id, never by a position that sorting or removing changes.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/codecs/exif_record.h"
#include "core/layers/photo_facts.h"

namespace lumetra::batch {

// The accepted file types, as one mask text ("*.TIF;*.TIFF;*.GIF;…"): every type the decoders read
// (codecs/readable_types.h).
const std::string& AcceptedMask();

// The extension (with its dot, upper-cased) occurs in the mask. A plain substring test, so ".JP" passes too;
// a name without an extension never does.
bool AcceptedExtension(const std::filesystem::path& path);

// One entry of the Add Files dialog's filter list: a description and its patterns ("*.tif;*.tiff").
struct FileFilter {
    std::string description;
    std::string patterns;
};
const std::vector<FileFilter>& AddFilesFilters();

using PhotoId = uint64_t;

struct PhotoEntry {
    PhotoId id = 0;
    std::string name;       // file name with its extension
    std::string type;       // extension without the dot, upper case
    std::string size_text;  // "4000 x 3000"
    std::filesystem::path path;
    std::string date_text;  // "yyyy-mm-dd hh:mm:ss"
    codecs::ExifRecord exif;

    layers::PhotoFacts Facts() const { return {name, size_text, date_text, exif}; }
};

// Why a file was not added.
enum class SkipReason {
    NotAcceptedType,  // its extension is not one of the accepted types
    Duplicate,        // the same file (after following links and "." / "..") is already in the list
    Empty,            // a file of 0 bytes
    Unreadable,       // it cannot be opened
    NotAPicture,      // its header does not read as a picture with a width and a height
};
std::string_view SkipReasonText(SkipReason reason);

struct SkippedFile {
    std::filesystem::path path;
    SkipReason reason;
    std::string detail;  // what the reader said, when there is more to say
};

// DateTaken: the EXIF DateTimeOriginal, else DateTimeDigitized, else the date text.
enum class SortKey { FileName = 0, Type = 1, Size = 2, DateTime = 3, DateTaken = 4 };
inline constexpr size_t kSortKeyCount = 5;

// The date a photo was taken, as "yyyy-mm-dd hh:mm:ss" so dates of every source compare as text.
std::string DateTaken(const PhotoEntry& entry);

// One file read for the list, before it goes in: the entry (its id not given yet) or why it cannot go in.
// The canonical path is the file's identity in the list.
struct ProbedFile {
    std::filesystem::path path;
    std::string canonical;
    std::optional<PhotoEntry> entry;
    std::optional<SkippedFile> skipped;
};

// Reads one file's header and metadata (never its pixels) into an entry, or says why it is not a photo for
// the list. Touches no list, so any number of threads may probe at once; the duplicate check is left to
// PhotoList::Insert.
ProbedFile ProbeFile(const std::filesystem::path& path);

class PhotoList {
public:
    // Adds one file: accepted by extension, not yet in the list, and a header that reads with a width and
    // height above 0. Returns false (says why in `reason`, and notes it in skipped()) otherwise.
    bool AddFile(const std::filesystem::path& path, std::string* reason = nullptr);

    // Puts a probed file into the list, unless it was skipped or the same file is already in it (noted in
    // skipped()). Returns the new photo's id.
    std::optional<PhotoId> Insert(ProbedFile probed, std::string* reason = nullptr);
    // Whether Insert would add the probed file (read, and not the same file as one in the list).
    bool WouldInsert(const ProbedFile& probed) const { return probed.entry && !canonical_.count(probed.canonical); }

    // Adds the files of a folder in name order, hidden entries (names starting with ".") passed over; with
    // `recursive` the sub-folders too, except `excluded` (the output folder, say), which is never read.
    // Returns how many were added.
    size_t AddFolder(const std::filesystem::path& folder, bool recursive = false,
                     const std::filesystem::path& excluded = {});

    // The files not added since the list was made or ForgetSkipped was called, in the order they came.
    const std::vector<SkippedFile>& skipped() const { return skipped_; }
    void ForgetSkipped() { skipped_.clear(); }

    // Takes the photos with these ids out of the list; ids not in it are passed over. Returns how many
    // photos left the list.
    size_t Remove(std::span<const PhotoId> ids);
    void Clear();

    // Inverts the key's direction flag (false at start, so the first sort by a key is ascending), then
    // sorts. Equal keys are ordered by file name (in the same direction), so a sort gives one order whatever
    // the order before. Lists of fewer than 2 photos are left alone, flag included.
    void Sort(SortKey key);
    bool SortAscending(SortKey key) const { return ascending_[static_cast<size_t>(key)]; }

    // Reads the photo's header and metadata again: its size text and EXIF values are replaced; its name,
    // type, path and date text stay. False (the entry unchanged) when the photo is not in the list or its
    // file cannot be read or has no size.
    bool Refresh(PhotoId id);
    // The same with the photo's file already probed (on a worker).
    bool Refresh(PhotoId id, const ProbedFile& probed);

    std::optional<size_t> IndexOf(PhotoId id) const;
    const PhotoEntry* Find(PhotoId id) const;
    const std::vector<PhotoEntry>& entries() const { return entries_; }
    size_t size() const { return entries_.size(); }

private:
    bool Skip(const std::filesystem::path& path, SkipReason reason, std::string detail, std::string* out);

    std::vector<PhotoEntry> entries_;
    // The canonical path of every photo in the list, for the duplicate check.
    std::unordered_map<std::string, PhotoId> canonical_;
    std::unordered_map<PhotoId, std::string> canonical_of_;
    std::vector<SkippedFile> skipped_;
    std::array<bool, kSortKeyCount> ascending_{};
    PhotoId next_id_ = 1;
};

}  // namespace lumetra::batch
