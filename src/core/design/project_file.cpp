/*
 * Reads and writes watermark template files: a fixed UTF-16LE header, a layer count, then for each
 * layer its kind, a fixed-size record and that kind's strings, optionally followed by an extension
 * block of typed records. CaptureProject turns an editor layer stack into ProjectData, and
 * SerializeProject writes it out. ParseProject checks every length against the end of the bytes
 * and rebuilds ProjectData, and BuildLayers turns that into layers, re-rooting stored paths into
 * the program folder and running the context's loaders. ReadProjectFile, ImportProject and
 * ExportProject join these steps into whole-file operations.
 */
#include "core/design/project_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>
#include <type_traits>

#include "core/base/atomic_file.h"
#include "core/design/project_records_internal.h"
#include "core/editor/resize_panel.h"
#include "core/base/utf.h"
#include "core/base/error.h"

namespace lumetra::design {

namespace {

using namespace lumetra::layers;

// ParseProject compares the header unit by unit, so any change here makes every existing file fail
// with kProjectHeaderMismatch.
constexpr std::u16string_view kHeader = u"WaterMark Layer File v1.0! SoftWare By QOR (2008).";
static_assert(kHeader.size() == 50, "the header is 50 code units, 100 bytes");
// 50 code units at two bytes each. The layer count starts at this offset.
constexpr size_t kHeaderBytes = 100;

// Ties the record size written beside each entry to the record codec's sizes, so the writer and
// the size check in ParseProject agree.
static_assert(kProjectRecordSize[kTextLayer] == wtl::kTextRecordSize &&
              kProjectRecordSize[kImageLayer] == wtl::kImageRecordSize &&
              kProjectRecordSize[kFrameLayer] == wtl::kFrameRecordSize &&
              kProjectRecordSize[kCropLayer] == wtl::kCropRecordSize &&
              kProjectRecordSize[kResizeLayer] == wtl::kResizeRecordSize &&
              kProjectRecordSize[kNameLayer] == wtl::kNameRecordSize);

// Indexed by layer kind 0..5, which is the ProjectEntry variant index that SerializeProject
// writes.
constexpr const char* kKindName[6] = {"text", "image", "frame", "crop", "resize", "rename"};

// The extension block that may follow the last layer entry. Older readers stop after N entries and never see
// it; ours recognises it by its magic and checks every length against the end of the file.
constexpr uint8_t kExtMagic[8] = {'L', 'M', 'T', 'R', 'E', 'X', 'T', 0x1A};
// A file giving any other version is refused as written by a newer version.
constexpr uint32_t kExtVersion = 1;
// The block's header is 16 bytes (magic, version, body length); each record's header 12 (type, layer index,
// payload length).
enum ExtRecordType : uint32_t {
    kExtResizePanel = 1,      // the resize panel of a resize layer
    kExtPreviewScale = 2,     // the remembered preview scale of a text or image layer
    kExtResizeMode = 3,       // a resize layer's proportional mode, "never enlarge" and "resize first"
    kExtAnchored = 4,         // the anchored placement of a text or image layer
    kExtRelativeFrame = 5,    // the relative size of a frame layer
    kExtAutoAnchor = 6,       // the anchors an anchored text or image layer chooses from per photo
    kExtAutoColor = 7,       // the light and dark colours an anchored text or image layer chooses from
};
// Records with a type above this are skipped on reading, together with their payload.
constexpr uint32_t kExtLastKnown = kExtAutoColor;
// Byte 0 holds pixel mode and byte 1 the presence bits. Bytes 4 to 19 hold four int32 values:
// width, height, width percent, height percent. The filter string follows.
constexpr size_t kResizePanelFixedBytes = 20;
// Byte 0 holds the mode and byte 1 two flags. int32 side, fit width and fit height sit at offsets
// 4, 8 and 12.
constexpr size_t kResizeModeBytes = 16;
// Byte 0 holds the anchor; the margin and size doubles sit at offsets 8 and 16.
constexpr size_t kAnchoredBytes = 24;

Error Damaged(const std::string& what) {
    return Error("Open failed! The watermark template file is damaged: " + what + ".");
}

std::string LayerName(size_t index, int32_t kind) {
    std::string s = "layer " + std::to_string(index + 1);
    if (kind >= 0 && kind <= 5) s += std::string(" (") + kKindName[kind] + ")";
    return s;
}

// Reads forward through a byte span; every read is checked against the end first.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // Never negative, because Take only moves pos_ forward by at most what remains.
    size_t remaining() const { return bytes_.size() - pos_; }
    size_t pos() const { return pos_; }
    std::span<const uint8_t> rest() const { return bytes_.subspan(pos_); }

    // `where` finishes the sentence "the file ends …" for the error of a short read.
    std::span<const uint8_t> Take(size_t n, const std::string& where) {
        // Comparing against remaining() rather than pos_ + n keeps a huge n read from the file
        // from overflowing.
        if (n > remaining()) throw Damaged("the file ends " + where);
        auto s = bytes_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    int32_t I32(const std::string& where) { return wtl::GetI32(Take(4, where), 0); }
    // The same four bytes reinterpreted as unsigned, with no range check.
    uint32_t U32(const std::string& where) { return static_cast<uint32_t>(I32(where)); }

    // A string field: a byte count, then that many bytes of UTF-16LE.
    std::string String(const std::string& where) {
        const int32_t length = I32(where);
        // A negative or odd byte count cannot hold UTF-16 units. Take then checks the count
        // against the bytes left, so a huge length throws before anything is allocated.
        if (length < 0 || length % 2 != 0) {
            throw Damaged("a string " + where + " has the impossible length " + std::to_string(length));
        }
        const auto raw = Take(static_cast<size_t>(length), where);
        std::u16string units(raw.size() / 2, u'\0');
        // Each unit is read little-endian from its two bytes, and the whole string is then
        // converted to UTF-8.
        for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(wtl::GetU16(raw, 2 * i));
        return Utf16ToUtf8(units);
    }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

class ByteWriter {
public:
    void Bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void I32(int32_t v) {
        uint8_t b[4];
        wtl::PutI32(b, 0, v);
        Bytes(b);
    }
    void U32(uint32_t v) { I32(static_cast<int32_t>(v)); }
    // Low byte first, the order GetU16 expects on reading.
    void Units(std::u16string_view units) {
        for (char16_t u : units) {
            out_.push_back(static_cast<uint8_t>(u & 0xFF));
            out_.push_back(static_cast<uint8_t>(u >> 8));
        }
    }
    void String(std::string_view utf8) {
        const std::u16string units = Utf8ToUtf16(utf8);
        // The stored byte count is twice the unit count and must fit in int32.
        if (units.size() > static_cast<size_t>(INT32_MAX / 2)) throw Error("A text is too long for a watermark template.");
        I32(static_cast<int32_t>(units.size() * 2));
        Units(units);
    }
    std::vector<uint8_t>& bytes() { return out_; }

private:
    std::vector<uint8_t> out_;
};

// ---- the extension block ----

// The panel's own limits: anything outside them was not written by us and would make the resize allocate
// absurd pictures. Every panel a file gives, read or implied by a layer's record, passes here, so what is
// read always writes back to a file that reads.
void CheckResizePanel(const ResizePanelState& p, size_t layer) {
    // An unset pixel size passes. A set one must be 0..10000, and each percentage 1..999.
    const auto pixels_ok = [](const std::optional<int32_t>& v) { return !v || (*v >= 0 && *v <= 10000); };
    const auto percent_ok = [](int32_t v) { return v >= 1 && v <= 999; };
    if (!pixels_ok(p.pic_width) || !pixels_ok(p.pic_height) || !percent_ok(p.width_percent) ||
        !percent_ok(p.height_percent)) {
        throw Damaged("the resize panel of layer " + std::to_string(layer + 1) + " holds values out of range");
    }
}

std::vector<uint8_t> EncodeResizePanel(const ResizePanelState& p) {
    ByteWriter w;
    uint8_t fixed[kResizePanelFixedBytes] = {};
    wtl::PutBool(fixed, 0, p.pixel_mode);
    // Bit 0 and bit 1 record whether width and height are set, so on reading an unset value is not
    // mistaken for 0.
    fixed[1] = static_cast<uint8_t>((p.pic_width ? 1 : 0) | (p.pic_height ? 2 : 0));
    wtl::PutI32(fixed, 4, p.pic_width.value_or(0));
    wtl::PutI32(fixed, 8, p.pic_height.value_or(0));
    wtl::PutI32(fixed, 12, p.width_percent);
    wtl::PutI32(fixed, 16, p.height_percent);
    w.Bytes(fixed);
    w.String(p.filter);
    // The 20 fixed bytes are followed by the filter as a length-prefixed string.
    return std::move(w.bytes());
}

ResizePanelState DecodeResizePanel(std::span<const uint8_t> payload, size_t layer) {
    const std::string where = "inside the resize panel of layer " + std::to_string(layer + 1);
    ByteReader r(payload);
    const auto fixed = r.Take(kResizePanelFixedBytes, where);
    ResizePanelState p;
    p.pixel_mode = wtl::GetBool(fixed, 0);
    // Width and height are read only when their bits are set; otherwise they stay unset.
    if (fixed[1] & 1) p.pic_width = wtl::GetI32(fixed, 4);
    if (fixed[1] & 2) p.pic_height = wtl::GetI32(fixed, 8);
    p.width_percent = wtl::GetI32(fixed, 12);
    p.height_percent = wtl::GetI32(fixed, 16);
    p.filter = r.String(where);
    // Every decoded panel is range-checked before it can reach a layer.
    CheckResizePanel(p, layer);
    return p;
}

std::vector<uint8_t> EncodeResizeMode(const ResizePanelState& p) {
    std::vector<uint8_t> b(kResizeModeBytes, 0);
    b[0] = static_cast<uint8_t>(p.mode);
    // Bit 0 holds "never enlarge" and bit 1 "resize first"; bytes 2 and 3 stay zero.
    b[1] = static_cast<uint8_t>((p.never_enlarge ? 1 : 0) | (p.resize_first ? 2 : 0));
    wtl::PutI32(b, 4, p.side);
    wtl::PutI32(b, 8, p.fit_width);
    wtl::PutI32(b, 12, p.fit_height);
    return b;
}

void DecodeResizeMode(std::span<const uint8_t> payload, size_t layer, ResizePanelState& p) {
    if (payload.size() < kResizeModeBytes) throw Damaged("the file ends inside the resize mode of layer " + std::to_string(layer + 1));
    const auto in_range = [](int32_t v) { return v >= 0 && v <= editor::kMaxResizePixels; };
    const int32_t side = wtl::GetI32(payload, 4), fit_w = wtl::GetI32(payload, 8), fit_h = wtl::GetI32(payload, 12);
    // The mode byte must be below kResizeModeCount, and each size must lie in 0..kMaxResizePixels.
    // p is changed only after every check passes.
    if (payload[0] >= kResizeModeCount || !in_range(side) || !in_range(fit_w) || !in_range(fit_h)) {
        throw Damaged("the resize mode of layer " + std::to_string(layer + 1) + " holds values out of range");
    }
    p.mode = static_cast<ResizeMode>(payload[0]);
    p.never_enlarge = payload[1] & 1;
    p.resize_first = payload[1] & 2;
    p.side = side;
    p.fit_width = fit_w;
    p.fit_height = fit_h;
}

std::vector<uint8_t> EncodeAnchored(const AnchoredPlacement& a) {
    std::vector<uint8_t> b(kAnchoredBytes, 0);
    b[0] = static_cast<uint8_t>(a.anchor);
    wtl::PutF64(b, 8, a.margin_percent);
    wtl::PutF64(b, 16, a.size_percent);
    return b;
}

AnchoredPlacement DecodeAnchored(std::span<const uint8_t> payload, size_t layer) {
    if (payload.size() < kAnchoredBytes) throw Damaged("the file ends inside the placement of layer " + std::to_string(layer + 1));
    AnchoredPlacement a;
    a.anchor = static_cast<Anchor>(payload[0]);
    a.margin_percent = wtl::GetF64(payload, 8);
    a.size_percent = wtl::GetF64(payload, 16);
    // The whole placement, anchor byte included, is accepted only when WithinLimits passes it.
    if (!WithinLimits(a)) throw Damaged("the placement of layer " + std::to_string(layer + 1) + " holds values out of range");
    return a;
}

void DecodeAutoChoice(bool anchors, std::span<const uint8_t> payload, size_t layer, AnchoredPlacement& into) {
    const std::string name = "layer " + std::to_string(layer + 1);
    // An anchor set needs one int32, and the light and dark colours need two.
    if (payload.size() < (anchors ? 4u : 8u)) throw Damaged("the file ends inside the automatic choice of " + name);
    if (anchors) {
        const uint32_t set = static_cast<uint32_t>(wtl::GetI32(payload, 0));
        // The set must name at least one anchor and no bit outside kAllAnchors.
        if (set == 0 || (set & ~uint32_t{kAllAnchors}) != 0) {
            throw Damaged("the automatic anchors of " + name + " name no anchor or an unknown one");
        }
        into.auto_anchors = static_cast<AnchorSet>(set);
        return;
    }
    const int32_t light = wtl::GetI32(payload, 0), dark = wtl::GetI32(payload, 4);
    // OR-ing the two unsigned values checks both against 24 bits at once. A negative value fails
    // because its high bits are set.
    if ((static_cast<uint32_t>(light) | static_cast<uint32_t>(dark)) > 0xFFFFFFu) {
        throw Damaged("the automatic colours of " + name + " are not colours");
    }
    into.auto_color = AutoColor{light, dark};
}

// Refuses NaN, infinities, zero, negatives and anything above kMaxAnchoredSize.
bool UsableRelativeSize(double v) { return std::isfinite(v) && v > 0.0 && v <= kMaxAnchoredSize; }

// The writer applies this same test, so an unusable scale is left out of the file rather than
// written as a value the reader would refuse.
bool UsableScale(double s) { return std::isfinite(s) && s > 0.0; }

void WriteExtensionBlock(ByteWriter& out, const ProjectData& project) {
    ByteWriter body;
    // Each record is its type, layer index and payload length as three uint32 values, followed by
    // the payload.
    const auto record = [&body](uint32_t type, size_t layer, std::span<const uint8_t> payload) {
        body.U32(type);
        body.U32(static_cast<uint32_t>(layer));
        body.U32(static_cast<uint32_t>(payload.size()));
        body.Bytes(payload);
    };
    for (size_t i = 0; i < project.entries.size(); ++i) {
        const auto& e = project.entries[i];
        double scale = 1.0;
        // Layers other than text and image keep 1.0 and so write no scale record.
        if (const auto* t = std::get_if<ProjectTextEntry>(&e)) scale = t->scale;
        if (const auto* m = std::get_if<ProjectImageEntry>(&e)) scale = m->scale;
        // 1.0 is what a layer starts with after import, so it needs no record.
        if (scale != 1.0 && UsableScale(scale)) {
            uint8_t b[8];
            wtl::PutF64(b, 0, scale);
            record(kExtPreviewScale, i, b);
        }
        if (const auto* r = std::get_if<ProjectResizeEntry>(&e); r && r->panel) {
            record(kExtResizePanel, i, EncodeResizePanel(*r->panel));
            // The mode record comes right after the panel record of the same layer, and only when
            // the panel uses those additions.
            if (r->panel->UsesAdditions()) record(kExtResizeMode, i, EncodeResizeMode(*r->panel));
        }
        std::optional<AnchoredPlacement> anchored;
        if (const auto* t = std::get_if<ProjectTextEntry>(&e)) anchored = t->anchored;
        if (const auto* m = std::get_if<ProjectImageEntry>(&e)) anchored = m->anchored;
        if (anchored) {
            // A placement is written for each text or image layer that has one, before its choice
            // records, as the reader requires.
            record(kExtAnchored, i, EncodeAnchored(*anchored));
            // Written after the placement they belong to, and only when used.
            if (anchored->auto_anchors) {
                uint8_t b[4];
                wtl::PutI32(b, 0, anchored->auto_anchors);
                record(kExtAutoAnchor, i, b);
            }
            if (anchored->auto_color) {
                uint8_t b[8];
                wtl::PutI32(b, 0, anchored->auto_color->light);
                wtl::PutI32(b, 4, anchored->auto_color->dark);
                record(kExtAutoColor, i, b);
            }
        }
        if (const auto* f = std::get_if<ProjectFrameEntry>(&e); f && f->relative_size_percent) {
            uint8_t b[8];
            wtl::PutF64(b, 0, *f->relative_size_percent);
            record(kExtRelativeFrame, i, b);
        }
    }
    // With no records there is no block, and the file ends after its last layer entry.
    if (body.bytes().empty()) return;
    out.Bytes(kExtMagic);
    out.U32(kExtVersion);
    out.U32(static_cast<uint32_t>(body.bytes().size()));
    out.Bytes(body.bytes());
}

void ReadExtensionBlock(ByteReader& in, ProjectData& project) {
    const auto rest = in.rest();
    // Bytes after the entries that are not our block are ignored, as older readers ignore them.
    if (rest.size() < sizeof kExtMagic || std::memcmp(rest.data(), kExtMagic, sizeof kExtMagic) != 0) return;
    project.has_extension_block = true;
    const std::string where = "inside the extension block";
    in.Take(sizeof kExtMagic, where);
    const uint32_t version = in.U32(where);
    if (version != kExtVersion) {
        throw Error("Open failed! This watermark template was written by a newer version of Lumetra Studio "
                    "(extension block version " + std::to_string(version) + ").");
    }
    const uint32_t length = in.U32(where);
    // The body gets its own reader, so no record runs past the declared length, and Take has
    // already checked that length against the file.
    ByteReader body(in.Take(length, where));
    while (body.remaining() > 0) {
        const uint32_t type = body.U32(where);
        const uint32_t layer = body.U32(where);
        const uint32_t size = body.U32(where);
        const auto payload = body.Take(size, where);
        // An unknown type's payload has already been consumed, so the records after it stay
        // aligned.
        if (type < kExtResizePanel || type > kExtLastKnown) continue;  // a later version's record
        // Record layer indexes count from 0 over the entries already parsed.
        if (layer >= project.entries.size()) {
            throw Damaged("the extension block names layer " + std::to_string(uint64_t{layer} + 1) + " of " +
                          std::to_string(project.entries.size()));
        }
        auto& e = project.entries[layer];
        if (type == kExtResizePanel) {
            auto* r = std::get_if<ProjectResizeEntry>(&e);
            if (!r) throw Damaged("the extension block gives a resize panel to a layer that is not a resize layer");
            // Panel and mode records may arrive in either order. A panel decoded after a mode
            // record keeps the mode fields that record set.
            ResizePanelState panel = DecodeResizePanel(payload, layer);
            if (r->panel) {  // a mode record came first: keep what it set
                panel.mode = r->panel->mode;
                panel.side = r->panel->side;
                panel.fit_width = r->panel->fit_width;
                panel.fit_height = r->panel->fit_height;
                panel.never_enlarge = r->panel->never_enlarge;
                panel.resize_first = r->panel->resize_first;
            }
            r->panel = std::move(panel);
        } else if (type == kExtResizeMode) {
            auto* r = std::get_if<ProjectResizeEntry>(&e);
            if (!r) throw Damaged("the extension block gives a resize mode to a layer that is not a resize layer");
            if (!r->panel) {
                // A mode record without an earlier panel record first builds the panel implied by
                // the layer's record, checks it like a read panel, and then lays the mode over it.
                r->panel = PanelFromRecord(r->record);
                CheckResizePanel(*r->panel, layer);
            }
            DecodeResizeMode(payload, layer, *r->panel);
        } else if (type == kExtAnchored) {
            const AnchoredPlacement anchored = DecodeAnchored(payload, layer);
            if (auto* t = std::get_if<ProjectTextEntry>(&e)) {
                t->anchored = anchored;
            } else if (auto* m = std::get_if<ProjectImageEntry>(&e)) {
                m->anchored = anchored;
            } else {
                throw Damaged("the extension block anchors a layer that is neither text nor image");
            }
        } else if (type == kExtAutoAnchor || type == kExtAutoColor) {
            std::optional<AnchoredPlacement>* anchored = nullptr;
            if (auto* t = std::get_if<ProjectTextEntry>(&e)) anchored = &t->anchored;
            if (auto* m = std::get_if<ProjectImageEntry>(&e)) anchored = &m->anchored;
            // A choice record is accepted only after a placement record for the same layer, the
            // order WriteExtensionBlock uses.
            if (!anchored || !*anchored) {
                throw Damaged("the extension block gives an automatic choice to layer " + std::to_string(layer + 1) +
                              ", which has no anchored placement");
            }
            DecodeAutoChoice(type == kExtAutoAnchor, payload, layer, **anchored);
        } else if (type == kExtRelativeFrame) {
            auto* f = std::get_if<ProjectFrameEntry>(&e);
            if (!f) throw Damaged("the extension block gives a frame size to a layer that is not a frame");
            // Only the first 8 bytes are read; any extra payload bytes are ignored.
            if (payload.size() < 8) throw Damaged("the file ends " + where);
            const double size = wtl::GetF64(payload, 0);
            if (!UsableRelativeSize(size)) throw Damaged("the extension block holds an impossible frame size");
            f->relative_size_percent = size;
        } else {
            // The only type left here is kExtPreviewScale.
            if (payload.size() < 8) throw Damaged("the file ends " + where);
            const double scale = wtl::GetF64(payload, 0);
            if (!UsableScale(scale)) throw Damaged("the extension block holds an impossible preview scale");
            if (auto* t = std::get_if<ProjectTextEntry>(&e)) {
                t->scale = scale;
            } else if (auto* m = std::get_if<ProjectImageEntry>(&e)) {
                m->scale = scale;
            } else {
                throw Damaged("the extension block gives a preview scale to a layer without one");
            }
        }
    }
}

// ---- building layers ----

int32_t PositionIn(const std::vector<std::filesystem::path>& list, const std::filesystem::path& p) {
    // Returns -1 when the path is not in the list, as for a texture outside the program's folder.
    const auto it = std::find(list.begin(), list.end(), p);
    return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

const Bitmap& OrEmpty(const Bitmap* p) {
    // An empty bitmap that lives for the whole run, so a missing context picture can still be
    // passed by reference.
    static const Bitmap kEmpty;
    return p ? *p : kEmpty;
}

template <class Fn>
void RunLoader(const Fn& loader, auto& layer, size_t index, std::vector<std::string>* warnings) {
    // An empty loader means the context loads nothing for this kind.
    if (!loader) return;
    try {
        loader(layer);
    } catch (const Error& e) {
        if (warnings) warnings->push_back(LayerName(index, layer.ID) + ": " + e.what());
    }
}

}  // namespace

ProjectData CaptureProject(const LayerList& stack) {
    ProjectData project;
    for (const auto& holder : stack) {
        const Layer* layer = holder.get();
        if (const auto* t = dynamic_cast<const TextLayer*>(layer)) {
            ProjectTextEntry e{t->text_layer, t->Fontname, {}, t->scale, t->anchored};
            // Each line is followed by CR LF, the form SplitProjectText reads back: {"a", "b"}
            // gives "a\r\nb\r\n".
            for (const auto& line : t->text) e.text += line + "\r\n";
            project.entries.emplace_back(std::move(e));
        } else if (const auto* m = dynamic_cast<const ImageLayer*>(layer)) {
            project.entries.emplace_back(ProjectImageEntry{m->image_layer, m->Path.string(), m->scale, m->anchored});
        } else if (const auto* f = dynamic_cast<const FrameLayer*>(layer)) {
            project.entries.emplace_back(
                ProjectFrameEntry{f->Frame_layer, f->Texture_Path.string(), f->Frame_Path.string(),
                                  f->relative_size_percent});
        } else if (const auto* c = dynamic_cast<const CropLayer*>(layer)) {
            project.entries.emplace_back(ProjectCropEntry{c->Crop_layer});
        } else if (const auto* r = dynamic_cast<const ResizeLayer*>(layer)) {
            project.entries.emplace_back(ProjectResizeEntry{r->Resize_layer, r->panel_state});
        } else if (const auto* n = dynamic_cast<const RenameLayer*>(layer)) {
            project.entries.emplace_back(ProjectNameEntry{n->name_layer, n->name, n->ext});
        } else {
            // A layer of any other class stops the whole capture, so nothing partial is returned.
            throw Error("A layer of kind " + std::to_string(layer->ID) + " cannot be saved in a watermark template.");
        }
    }
    return project;
}

std::vector<uint8_t> SerializeProject(const ProjectData& project) {
    ByteWriter w;
    w.Units(kHeader);
    // The count is written as int32, so more entries than that cannot be stored.
    if (project.entries.size() > static_cast<size_t>(INT32_MAX)) throw Error("Too many layers for a watermark template.");
    w.I32(static_cast<int32_t>(project.entries.size()));
    for (const auto& entry : project.entries) {
        const auto kind = static_cast<int32_t>(entry.index());
        w.I32(kind);
        // The size covers the fixed record only, not the strings after it. ParseProject checks it
        // against the same table.
        w.I32(kProjectRecordSize[kind]);
        std::visit(
            [&w](const auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, ProjectTextEntry>) {
                    w.Bytes(wtl::EncodeText(e.record));
                    // FontIndex is written again after the record; ParseProject reads this copy
                    // and discards it.
                    w.I32(e.record.FontIndex);
                    w.String(e.Fontname);
                    w.String(e.text);
                } else if constexpr (std::is_same_v<T, ProjectImageEntry>) {
                    w.Bytes(wtl::EncodeImage(e.record));
                    w.String(e.Path);
                } else if constexpr (std::is_same_v<T, ProjectFrameEntry>) {
                    w.Bytes(wtl::EncodeFrame(e.record));
                    w.String(e.Texture_Path);
                    w.String(e.Frame_Path);
                } else if constexpr (std::is_same_v<T, ProjectCropEntry>) {
                    w.Bytes(wtl::EncodeCrop(e.record));
                } else if constexpr (std::is_same_v<T, ProjectResizeEntry>) {
                    w.Bytes(wtl::EncodeResize(e.record));
                } else {
                    w.Bytes(wtl::EncodeName(e.record));
                    w.String(e.name);
                    w.String(e.ext);
                }
            },
            entry);
    }
    // The block comes after every entry, so a reader that stops after the counted entries never
    // reaches it.
    WriteExtensionBlock(w, project);
    return std::move(w.bytes());
}

ProjectData ParseProject(std::span<const uint8_t> bytes) {
    // A file shorter than the header, or with any other header, is reported as not being a
    // template at all.
    if (bytes.size() < kHeaderBytes) throw Error(std::string(kProjectHeaderMismatch));
    for (size_t i = 0; i < kHeader.size(); ++i) {
        if (wtl::GetU16(bytes, 2 * i) != kHeader[i]) throw Error(std::string(kProjectHeaderMismatch));
    }
    ByteReader in(bytes.subspan(kHeaderBytes));
    const int32_t count = in.I32("before the number of layers");
    // The count is only tested for sign here. A count larger than the data fails later, at the
    // first short read.
    if (count < 0) throw Damaged("it gives a negative number of layers (" + std::to_string(count) + ")");

    ProjectData project;
    // No reserve from the count: a hostile count must not allocate; entries only grow as bytes are there.
    for (int32_t i = 0; i < count; ++i) {
        const auto index = static_cast<size_t>(i);
        const std::string where = "inside layer " + std::to_string(i + 1) + " of " + std::to_string(count);
        const int32_t kind = in.I32(where);
        // Kinds 0..5 are the six ProjectEntry alternatives; the default case below is kind 5.
        if (kind < 0 || kind > 5) {
            throw Damaged("layer " + std::to_string(i + 1) + " has the unknown kind " + std::to_string(kind));
        }
        const int32_t size = in.I32(where);
        // The stored size must match exactly, so a mismatch cannot shift the fields that follow.
        if (size != kProjectRecordSize[kind]) {
            throw Damaged(LayerName(index, kind) + " has a record of " + std::to_string(size) +
                          " bytes instead of " + std::to_string(kProjectRecordSize[kind]));
        }
        // size equals the kind's record size, so each record.first<N> below covers exactly these
        // bytes.
        const auto record = in.Take(static_cast<size_t>(size), where);
        switch (kind) {
            case kTextLayer: {
                ProjectTextEntry e;
                e.record = wtl::DecodeText(record.first<wtl::kTextRecordSize>());
                in.I32(where);  // the second copy of FontIndex; the record's value stands
                e.Fontname = in.String(where);
                e.text = in.String(where);
                project.entries.emplace_back(std::move(e));
                break;
            }
            case kImageLayer: {
                ProjectImageEntry e;
                e.record = wtl::DecodeImage(record.first<wtl::kImageRecordSize>());
                e.Path = in.String(where);
                project.entries.emplace_back(std::move(e));
                break;
            }
            case kFrameLayer: {
                ProjectFrameEntry e;
                e.record = wtl::DecodeFrame(record.first<wtl::kFrameRecordSize>());
                e.Texture_Path = in.String(where);
                e.Frame_Path = in.String(where);
                project.entries.emplace_back(std::move(e));
                break;
            }
            case kCropLayer:
                project.entries.emplace_back(ProjectCropEntry{wtl::DecodeCrop(record.first<wtl::kCropRecordSize>())});
                break;
            case kResizeLayer:
                project.entries.emplace_back(
                    ProjectResizeEntry{wtl::DecodeResize(record.first<wtl::kResizeRecordSize>()), std::nullopt});
                break;
            default: {
                ProjectNameEntry e;
                e.record = wtl::DecodeName(record.first<wtl::kNameRecordSize>());
                e.name = in.String(where);
                e.ext = in.String(where);
                project.entries.emplace_back(std::move(e));
                break;
            }
        }
    }
    // The extension block is looked for in whatever bytes follow the last entry.
    ReadExtensionBlock(in, project);
    return project;
}

// Re-roots a stored path into program_folder when the folder levels_up separators from its end is
// `folder`. Take stored "C:\Old\Example\Logos\a.png", folder "Example", levels_up 2: the
// separators sit at 2, 6, 14 and 20, and need = 3. So outer = 6 and inner = 14, the name between
// them is "Example", and the result is program_folder/Example/Logos/a.png.
std::filesystem::path ResolveStoredPath(std::string_view stored, std::string_view folder, int levels_up,
                                        const std::filesystem::path& program_folder, std::string_view local_folder) {
    std::vector<size_t> seps;
    for (size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '\\' || stored[i] == '/') seps.push_back(i);
    }
    const auto need = static_cast<size_t>(levels_up) + 1;
    // When levels_up is below 1, or there are too few separators, the stored path is returned
    // unchanged.
    if (levels_up < 1 || seps.size() < need) return std::filesystem::path(stored);
    const size_t outer = seps[seps.size() - need];       // the separator before the folder
    const size_t inner = seps[seps.size() - need + 1];   // the separator after it
    if (stored.substr(outer + 1, inner - outer - 1) != folder) return std::filesystem::path(stored);

    // Re-rooted: the tail's components are appended one by one, so a Windows "\" becomes a separator here.
    std::filesystem::path result = program_folder;
    std::string_view tail = stored.substr(outer + 1);
    // local_folder replaces the matched folder name, so the tail starts after inner.
    if (!local_folder.empty()) {
        result /= std::filesystem::path(local_folder);
        tail = stored.substr(inner + 1);
    }
    size_t start = 0;
    for (size_t i = 0; i <= tail.size(); ++i) {
        if (i == tail.size() || tail[i] == '\\' || tail[i] == '/') {
            // Empty pieces from doubled or trailing separators are skipped.
            if (i > start) result /= std::filesystem::path(tail.substr(start, i - start));
            start = i + 1;
        }
    }
    return result;
}

// CR LF, a lone CR and a lone LF each end a line: "a\r\nb\nc" gives {"a", "b", "c"}, and "a\n\nb"
// gives {"a", "", "b"}.
std::vector<std::string> SplitProjectText(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(current));
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current += c;
        }
    }
    // Text after the last line break is a line of its own; a final line break adds none.
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

std::vector<std::string> ProjectWarnings(const ProjectData& project) {
    std::vector<std::string> warnings;
    for (size_t i = 0; i < project.entries.size(); ++i) {
        const auto* r = std::get_if<ProjectResizeEntry>(&project.entries[i]);
        // Only a resize layer with no panel from the extension block and -1 as both record sizes
        // gets this warning.
        if (r && !r->panel && r->record.width == -1 && r->record.height == -1) {
            warnings.push_back(LayerName(i, kResizeLayer) +
                               ": the template does not hold the resize percentages; the resize keeps 100 %.");
        }
    }
    return warnings;
}

namespace {

// A stored logo path that names no file, looked for by its file name in the design's folder. Both "\" and
// "/" end a folder name in a stored path.
std::filesystem::path BesideDesign(const std::filesystem::path& resolved, std::string_view stored,
                                   const std::filesystem::path& design_folder) {
    std::error_code ec;
    // An empty stored path, or a resolved path that already exists, is kept as it is.
    if (stored.empty() || std::filesystem::exists(resolved, ec)) return resolved;
    const size_t cut = stored.find_last_of("\\/");
    const std::string_view name = cut == std::string_view::npos ? stored : stored.substr(cut + 1);
    // A name that is empty, "." or ".." is not looked for in the design folder.
    if (name.empty() || name == "." || name == "..") return resolved;
    const std::filesystem::path beside = design_folder / std::filesystem::path(name);
    return std::filesystem::is_regular_file(beside, ec) ? beside : resolved;
}

}  // namespace

LayerList BuildLayers(const ProjectData& project, const ProjectImportContext& ctx,
                      std::vector<std::string>* warnings) {
    // Entries become layers in file order, bottom first. A loader error becomes a warning, and the
    // layer is still added.
    LayerList stack;
    for (size_t i = 0; i < project.entries.size(); ++i) {
        std::visit(
            [&](const auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, ProjectTextEntry>) {
                    auto layer = std::make_unique<TextLayer>(ctx.memo_lines, e.record);
                    layer->Fontname = e.Fontname;
                    layer->text = SplitProjectText(e.text);
                    layer->scale = e.scale;
                    layer->anchored = e.anchored;
                    stack.Add(std::move(layer));
                } else if constexpr (std::is_same_v<T, ProjectImageEntry>) {
                    auto layer = std::make_unique<ImageLayer>(OrEmpty(ctx.logo_map), OrEmpty(ctx.logo_mask));
                    layer->image_layer = e.record;
                    // A logo under the program's "Example" folder is re-rooted first. Only when a
                    // design folder is known is a still-missing logo then looked for there by its
                    // file name.
                    layer->Path = ResolveStoredPath(e.Path, "Example", 2, ctx.program_folder);
                    if (!ctx.design_folder.empty()) layer->Path = BesideDesign(layer->Path, e.Path, ctx.design_folder);
                    layer->scale = e.scale;
                    layer->anchored = e.anchored;
                    RunLoader(ctx.load_logo, *layer, i, warnings);
                    stack.Add(std::move(layer));
                } else if constexpr (std::is_same_v<T, ProjectFrameEntry>) {
                    auto layer = std::make_unique<FrameLayer>(OrEmpty(ctx.frame_map), OrEmpty(ctx.frame_mask),
                                                               ctx.frame_index_old, ctx.frame_index);
                    layer->Frame_layer = e.record;
                    layer->relative_size_percent = e.relative_size_percent;
                    layer->Texture_Path = ResolveStoredPath(e.Texture_Path, "Texture", 1, ctx.program_folder);
                    // These indexes are positions in the context's sorted lists, or -1 when the
                    // path is not listed.
                    layer->Frame_layer.Texture_index = PositionIn(ctx.texture_list, layer->Texture_Path);
                    // The stored folder name kStoredPatternFolder is replaced by kPatternFolder
                    // under the program folder.
                    layer->Frame_Path = ResolveStoredPath(e.Frame_Path, kStoredPatternFolder, 1, ctx.program_folder, kPatternFolder);
                    layer->Frame_layer.Frame_index = PositionIn(ctx.pattern_list, layer->Frame_Path);
                    // Differing indexes make the pattern picture load again.
                    layer->Frame_layer.frame_index_new = 0;
                    layer->Frame_layer.frame_index_old = -1;
                    // The texture loader runs before the pattern loader, each failing on its own
                    // without stopping the other.
                    RunLoader(ctx.load_texture, *layer, i, warnings);
                    RunLoader(ctx.load_pattern, *layer, i, warnings);
                    stack.Add(std::move(layer));
                } else if constexpr (std::is_same_v<T, ProjectCropEntry>) {
                    // The crop layer is built from the context's pixel and percent fields, then
                    // takes the stored record.
                    auto layer = std::make_unique<CropLayer>(ctx.crop_px[0], ctx.crop_px[1],
                                                              ctx.crop_px[2], ctx.crop_px[3], ctx.crop_pct[0],
                                                              ctx.crop_pct[1], ctx.crop_pct[2], ctx.crop_pct[3]);
                    layer->Crop_layer = e.record;
                    stack.Add(std::move(layer));
                } else if constexpr (std::is_same_v<T, ProjectResizeEntry>) {
                    auto layer = std::make_unique<ResizeLayer>();
                    layer->Resize_layer = e.record;
                    layer->panel_state = e.panel;
                    stack.Add(std::move(layer));
                } else {
                    auto layer = std::make_unique<RenameLayer>();
                    layer->name_layer = e.record;
                    layer->name = e.name;
                    layer->ext = e.ext;
                    stack.Add(std::move(layer));
                }
            },
            project.entries[i]);
    }
    if (warnings) {
        // Template warnings come after any loader warnings.
        for (auto& w : ProjectWarnings(project)) warnings->push_back(std::move(w));
    }
    return stack;
}

ProjectData ReadProjectFile(const std::filesystem::path& file) {
    const std::string name = "\"" + file.string() + "\"";
    std::error_code ec;
    // A folder is refused before file_size, which would report it with a less clear message.
    if (std::filesystem::is_directory(file, ec)) throw Error("Cannot open " + name + ": it is a folder.");
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) throw Error("Cannot open " + name + ": " + ec.message() + ".");
    // The size cap is checked before the buffer is allocated, so an oversized file is never read
    // into memory.
    if (size > kMaxProjectFileBytes) {
        throw Error("Open failed! " + name + " is far too large to be a watermark template file.");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error("Cannot open " + name + ".");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read, such as a file that shrank after file_size, is an error and is not parsed.
    if (static_cast<uintmax_t>(in.gcount()) != size) throw Error("Cannot read " + name + ".");
    return ParseProject(bytes);
}

LayerList ImportProject(const std::filesystem::path& file, const ProjectImportContext& context,
                        std::vector<std::string>* warnings) {
    ProjectImportContext with_folder = context;
    // The design's own folder lets BuildLayers find logos stored beside the file.
    with_folder.design_folder = file.parent_path();
    return BuildLayers(ReadProjectFile(file), with_folder, warnings);
}

bool ExportProject(const LayerList& stack, const std::filesystem::path& file) {
    // An empty stack writes nothing and returns false.
    if (stack.empty()) return false;
    const auto bytes = SerializeProject(CaptureProject(stack));
    // The bytes are built in full first, so a capture error leaves any existing file untouched.
    WriteFileAtomically(file, bytes);
    return true;
}

}  // namespace lumetra::design
