#pragma once
// libpng, opened the first time a PNG file is read or written (core/base/lazy_library.h): most runs read and
// write JPEG only, and a linked libpng would be loaded and relocated by every start of every program.

#include <png.h>

#include <csetjmp>

#include "core/base/lazy_library.h"

namespace lumetra::codecs::detail {

#define LUMETRA_PNG_FUNCTIONS(X)   \
    X(png_create_info_struct)      \
    X(png_create_read_struct)      \
    X(png_create_write_struct)     \
    X(png_destroy_read_struct)     \
    X(png_destroy_write_struct)    \
    X(png_error)                   \
    X(png_get_bit_depth)           \
    X(png_get_channels)            \
    X(png_get_color_type)          \
    X(png_get_error_ptr)           \
    X(png_get_image_height)        \
    X(png_get_image_width)         \
    X(png_get_io_ptr)              \
    X(png_get_pHYs)                \
    X(png_get_valid)               \
    X(png_longjmp)                 \
    X(png_read_info)               \
    X(png_read_row)                \
    X(png_read_update_info)        \
    X(png_set_IHDR)                \
    X(png_set_PLTE)                \
    X(png_set_benign_errors)       \
    X(png_set_bgr)                 \
    X(png_set_chunk_cache_max)     \
    X(png_set_chunk_malloc_max)    \
    X(png_set_expand)              \
    X(png_set_gray_to_rgb)         \
    X(png_set_iCCP)                \
    X(png_set_interlace_handling)  \
    X(png_set_keep_unknown_chunks) \
    X(png_set_pHYs)                \
    X(png_set_read_fn)             \
    X(png_set_scale_16)            \
    X(png_set_user_limits)         \
    X(png_set_write_fn)            \
    X(png_write_end)               \
    X(png_write_image)             \
    X(png_write_info)              \
    X(png_set_longjmp_fn)
LUMETRA_LAZY_LIBRARY(PngLibrary, LUMETRA_SONAME_PNG, "the PNG codec (libpng)", LUMETRA_PNG_FUNCTIONS);

inline const PngLibrary& Png() {
    return PngLibrary::Get();
}

// What png_jmpbuf() gives, through the table: the place libpng's error handler jumps back to. setjmp on it
// must still be called in the frame that is to be returned to.
inline jmp_buf& PngJumpBuffer(png_structp png) {
    return *Png().png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf));
}

}  // namespace lumetra::codecs::detail
