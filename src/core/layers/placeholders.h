#pragma once
// Text placeholders: fixed strings in a text layer that stand for facts of the photo being drawn. They are
// expanded afresh at every draw; the layer's stored text keeps them.

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/layers/date_formats.h"
#include "core/layers/photo_facts.h"

namespace lumetra::layers {

inline constexpr std::string_view kPlaceholderName = "</%NAME*\\>";
inline constexpr std::string_view kPlaceholderSize = "</%SIZE*\\>";
inline constexpr std::string_view kPlaceholderSystemTime = "</%STIME*\\>";
inline constexpr std::string_view kPlaceholderPhotoTime = "</%PTIME*\\>";
inline constexpr std::string_view kPlaceholderOriginalTime = "</%OTIME*\\>";
inline constexpr std::string_view kPlaceholderMaker = "</%MRE*\\>";
inline constexpr std::string_view kPlaceholderModel = "</%MND*\\>";
inline constexpr std::string_view kPlaceholderCopyright = "</%CR*\\>";
inline constexpr std::string_view kPlaceholderSoftware = "</%SW*\\>";
inline constexpr std::string_view kPlaceholderArtist = "</%A*\\>";

// Each line followed by a carriage return and line feed.
std::string JoinLines(const std::vector<std::string>& lines);

// Splits at CR, LF or CR LF; a final line break adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);

// Replaces the placeholders in their fixed order (name, size, current time, photo time, original time,
// maker, model, copyright, software, artist). A value is never searched again by its own placeholder, but
// later placeholders do search it. now is asked once per current-time placeholder; the system clock when
// empty. Without facts every photo placeholder becomes empty.
std::string ExpandPlaceholders(std::string text, const PhotoFacts* facts, const DateFormats& formats,
                               const std::function<std::tm()>& now = {});

// The lines of a text layer expanded for one photo: joined, expanded and split again.
std::vector<std::string> ExpandLines(const std::vector<std::string>& lines, const PhotoFacts* facts,
                                     const DateFormats& formats, const std::function<std::tm()>& now = {});

}  // namespace lumetra::layers
