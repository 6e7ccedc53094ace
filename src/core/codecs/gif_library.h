/*
 * Binds the giflib functions that GIF reading and writing call into one GifLibrary type built by
 * LUMETRA_LAZY_LIBRARY, and gives Gif() as the one accessor to it.
 */
#pragma once
// giflib, opened the first time a GIF file is read or written (core/base/lazy_library.h).

#include <gif_lib.h>

#include "core/base/lazy_library.h"

namespace lumetra::codecs::detail {

// The giflib entry points GifLibrary carries, one X(name) each; LUMETRA_LAZY_LIBRARY expands the
// list, so a giflib call made through Gif() needs its name here.
#define LUMETRA_GIF_FUNCTIONS(X) \
    X(DGifCloseFile)             \
    X(DGifExtensionToGCB)        \
    X(DGifGetCode)               \
    X(DGifGetCodeNext)           \
    X(DGifGetExtension)          \
    X(DGifGetExtensionNext)      \
    X(DGifGetImageDesc)          \
    X(DGifGetLine)               \
    X(DGifGetRecordType)         \
    X(DGifOpen)                  \
    X(EGifCloseFile)             \
    X(EGifGCBToExtension)        \
    X(EGifOpen)                  \
    X(EGifPutExtension)          \
    X(EGifPutExtensionBlock)     \
    X(EGifPutExtensionLeader)    \
    X(EGifPutExtensionTrailer)   \
    X(EGifPutImageDesc)          \
    X(EGifPutLine)               \
    X(EGifPutScreenDesc)         \
    X(EGifSetGifVersion)         \
    X(GifErrorString)            \
    X(GifFreeMapObject)          \
    X(GifMakeMapObject)
LUMETRA_LAZY_LIBRARY(GifLibrary, LUMETRA_SONAME_GIF, "the GIF codec (giflib)", LUMETRA_GIF_FUNCTIONS);

inline const GifLibrary& Gif() {
    return GifLibrary::Get();
}

}  // namespace lumetra::codecs::detail
