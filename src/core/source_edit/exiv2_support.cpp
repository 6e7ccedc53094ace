/*
 * Opens a picture held in memory with Exiv2 and reads its whole file back after the metadata has
 * been rewritten. Every Exiv2 or standard-library exception becomes the engine's Error, so callers
 * catch only one type. OpenExiv mutes Exiv2's logging before it parses anything.
 */
#include "core/source_edit/exiv2_support_internal.h"

#include <exception>
#include <string>

#include "core/base/error.h"
#include "core/codecs/metadata_read.h"

namespace lumetra::source_edit {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

ExivImage OpenExiv(std::span<const uint8_t> bytes) {
    QuietExiv2();
    // The check runs before Exiv2 sees the bytes, so data that is not a picture fails with a plain
    // message rather than an Exiv2 one.
    if (!codecs::ExivReadsAsPicture(bytes)) throw Error("The file's metadata cannot be read: it is not a picture.");
    try {
        Exiv2::Image::AutoPtr opened = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
        // Ownership moves from the deprecated auto_ptr into the unique_ptr; a null pointer means
        // Exiv2 recognised no format.
        ExivImage image(opened.release());
        if (!image) throw Error("The file's metadata cannot be read.");
        image->readMetadata();
        return image;
    } catch (const Error&) {
        // Errors raised above pass through unchanged; only foreign exceptions get the wrapping
        // message.
        throw;
    } catch (const std::exception& e) {  // Exiv2's errors and the std exceptions of its checks
        throw Error(std::string("The file's metadata cannot be read: ") + e.what() + ".");
    }
}

std::vector<uint8_t> ExivBytes(Exiv2::Image& image) {
    try {
        Exiv2::BasicIo& io = image.io();
        if (io.open() != 0) throw Error("The rewritten file cannot be read back.");
        const long size = static_cast<long>(io.size());
        Exiv2::DataBuf buf = io.read(size);
        io.close();
        // A short read is reported as a failure rather than returned as a truncated file.
        if (buf.size_ != size) throw Error("The rewritten file cannot be read back.");
        return std::vector<uint8_t>(buf.pData_, buf.pData_ + buf.size_);
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {  // Exiv2's errors and the std exceptions of its checks
        throw Error(std::string("The rewritten file cannot be read back: ") + e.what() + ".");
    }
}

void QuietExiv2() { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); }

#pragma GCC diagnostic pop

}  // namespace lumetra::source_edit
