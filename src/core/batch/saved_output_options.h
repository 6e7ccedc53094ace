#pragma once
// The batch window's output choices kept in Setup.ini between sessions: the format and every format
// group's options, the metadata and colour choices and "New DPI". The EXIF text and the GIF animation
// palette are the settings window's own keys and are not part of this.
//
// Reading never fails: a missing key, or a value out of its range (a damaged or hand-edited file), reads as
// the batch window's default for that option alone.

#include "core/codecs/output_options.h"
#include "core/platform/settings.h"

namespace lumetra::batch {

codecs::OutputOptions ReadSavedOutputOptions(const platform::Settings& settings);
// One rewrite of the file; false when it cannot be written.
bool SaveOutputOptions(platform::Settings& settings, const codecs::OutputOptions& options);

}  // namespace lumetra::batch
