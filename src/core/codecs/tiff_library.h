/*
 * Names, as an X-macro list, the libtiff functions the TIFF codecs call, and binds them into one
 * lazily loaded library object that callers reach through Tiff().
 */
#pragma once
// libtiff, opened the first time a TIFF file is read or written (core/base/lazy_library.h).

#include <tiffio.h>

#include "core/base/lazy_library.h"

namespace lumetra::codecs::detail {

// The list given to LUMETRA_LAZY_LIBRARY, with one X entry per libtiff function that the codecs
// use through Tiff().
#define LUMETRA_TIFF_FUNCTIONS(X)              \
    X(TIFFClientOpenExt)                       \
    X(TIFFClose)                               \
    X(TIFFDefaultStripSize)                    \
    X(TIFFGetField)                            \
    X(TIFFGetFieldDefaulted)                   \
    X(TIFFIsTiled)                             \
    X(TIFFNumberOfDirectories)                 \
    X(TIFFOpenOptionsAlloc)                    \
    X(TIFFOpenOptionsFree)                     \
    X(TIFFOpenOptionsSetErrorHandlerExtR)      \
    X(TIFFOpenOptionsSetMaxSingleMemAlloc)     \
    X(TIFFOpenOptionsSetWarningHandlerExtR)    \
    X(TIFFRGBAImageOK)                         \
    X(TIFFReadRGBAImageOriented)               \
    X(TIFFReadScanline)                        \
    X(TIFFScanlineSize)                        \
    X(TIFFSetField)                            \
    X(TIFFWriteDirectory)                      \
    X(TIFFWriteScanline)
// The macro is given the type name, the shared-library name macro and the description used when
// naming this codec.
LUMETRA_LAZY_LIBRARY(TiffLibrary, LUMETRA_SONAME_TIFF, "the TIFF codec (libtiff)", LUMETRA_TIFF_FUNCTIONS);

// Shorthand for TiffLibrary::Get(). It hands out a const reference, so callers share the one
// library object.
inline const TiffLibrary& Tiff() { return TiffLibrary::Get(); }

}  // namespace lumetra::codecs::detail
