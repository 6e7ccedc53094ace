/*
 * Reduces metadata blocks to a MetadataChoice by parsing each with Exiv2, erasing the entries a
 * predicate rejects, and re-encoding what is left. ApplyMetadataChoice runs InitExiv2 before any
 * parsing and copies the ICC profile for every choice. The EXIF and XMP filters return the block
 * byte for byte when nothing was removed. Each filter returns an empty block when parsing throws
 * or fails, or when no entry survives.
 */
#include "core/codecs/metadata_choice.h"

#include "core/codecs/metadata_read.h"

#include <exiv2/exiv2.hpp>

#include <string>
#include <string_view>

namespace lumetra::codecs {

namespace {

// substr clamps to the string's length, so a string shorter than the prefix simply compares
// unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Both the GPS directory's entries and the pointer tag leading to it count, so neither is left
// dangling.
bool IsGpsExif(const Exiv2::Exifdatum& d) {
    return d.groupName() == "GPSInfo" || d.key() == "Exif.Image.GPSTag";
}
bool IsGpsXmp(const Exiv2::Xmpdatum& d) { return StartsWith(d.key(), "Xmp.exif.GPS"); }

bool IsCopyrightExif(const Exiv2::Exifdatum& d) {
    return d.key() == "Exif.Image.Artist" || d.key() == "Exif.Image.Copyright";
}
// Prefix matches catch every key that begins with these names, not only the exact keys.
bool IsCopyrightXmp(const Exiv2::Xmpdatum& d) {
    return StartsWith(d.key(), "Xmp.dc.creator") || StartsWith(d.key(), "Xmp.dc.rights") ||
           StartsWith(d.key(), "Xmp.xmpRights.");
}
bool IsCopyrightIptc(const Exiv2::Iptcdatum& d) {
    return d.key() == "Iptc.Application2.Byline" || d.key() == "Iptc.Application2.Copyright";
}

// Keeps the entries `keep` accepts; true when anything was removed.
template <class Data, class Pred>
bool KeepOnly(Data& data, Pred keep) {
    bool removed = false;
    // erase returns the following entry, so the iterator moves on only when the entry is kept.
    for (auto it = data.begin(); it != data.end();) {
        if (keep(*it)) {
            ++it;
        } else {
            it = data.erase(it);
            removed = true;
        }
    }
    return removed;
}

std::vector<uint8_t> FilterExif(const std::vector<uint8_t>& block, bool copyright_only) {
    if (block.empty()) return {};
    try {
        Exiv2::ExifData exif;
        Exiv2::ByteOrder order = Exiv2::ExifParser::decode(exif, block.data(), static_cast<uint32_t>(block.size()));
        // The parser's byte order is reused for the re-encode; an invalid one falls back to
        // little-endian.
        if (order == Exiv2::invalidByteOrder) order = Exiv2::littleEndian;
        const bool removed = copyright_only ? KeepOnly(exif, IsCopyrightExif)
                                            : KeepOnly(exif, [](const Exiv2::Exifdatum& d) { return !IsGpsExif(d); });
        // Returning the original avoids a re-encode that could change bytes when nothing was
        // filtered.
        if (!removed) return block;
        if (exif.empty()) return {};
        Exiv2::Blob out;
        Exiv2::ExifParser::encode(out, order, exif);
        return {out.begin(), out.end()};
    } catch (const std::exception&) {
        return {};
    }
}

std::string FilterXmp(const std::string& packet, bool copyright_only) {
    if (packet.empty()) return {};
    try {
        Exiv2::XmpData xmp;
        // A nonzero decode result counts as unparseable, and the packet is dropped.
        if (Exiv2::XmpParser::decode(xmp, packet) != 0) return {};
        const bool removed = copyright_only ? KeepOnly(xmp, IsCopyrightXmp)
                                            : KeepOnly(xmp, [](const Exiv2::Xmpdatum& d) { return !IsGpsXmp(d); });
        if (!removed) return packet;
        if (xmp.empty()) return {};
        std::string out;
        if (Exiv2::XmpParser::encode(out, xmp) != 0) return {};
        return out;
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<uint8_t> CopyrightIptc(const std::vector<uint8_t>& block) {
    if (block.empty()) return {};
    try {
        Exiv2::IptcData iptc;
        if (Exiv2::IptcParser::decode(iptc, block.data(), static_cast<uint32_t>(block.size())) != 0) return {};
        KeepOnly(iptc, IsCopyrightIptc);
        if (iptc.empty()) return {};
        const Exiv2::DataBuf out = Exiv2::IptcParser::encode(iptc);
        return {out.pData_, out.pData_ + out.size_};
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

Metadata ApplyMetadataChoice(const Metadata& source, MetadataChoice choice) {
    // Keep returns before InitExiv2, so unfiltered metadata is never parsed and unreadable blocks
    // survive.
    if (choice == MetadataChoice::Keep) return source;
    InitExiv2();
    Metadata out;
    out.icc = source.icc;
    switch (choice) {
        case MetadataChoice::Keep:
            return source;
        case MetadataChoice::NoGps:
            out.exif = FilterExif(source.exif, false);
            out.xmp = FilterXmp(source.xmp, false);
            // IPTC-IIM has no location coordinates; city and country names are the photographer's text.
            out.iptc = source.iptc;
            return out;
        case MetadataChoice::CopyrightOnly:
            out.exif = FilterExif(source.exif, true);
            out.xmp = FilterXmp(source.xmp, true);
            out.iptc = CopyrightIptc(source.iptc);
            return out;
        case MetadataChoice::None:
            return out;
    }
    return out;
}

}  // namespace lumetra::codecs
