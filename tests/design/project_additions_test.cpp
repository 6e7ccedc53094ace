// The project file's additions: resize modes, anchored placement and relative frame sizes are kept in the
// extension block, read back whole, checked like the rest of it, and absent from designs that do not use them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/design/project_file.h"
#include "core/design/project_records_internal.h"

namespace {

using namespace lumetra::design;
using namespace lumetra::layers;
using Bytes = std::vector<uint8_t>;

ProjectData Sample(bool with_additions) {
    ProjectData p;
    ProjectTextEntry text;
    text.record.opacity = 255;
    text.Fontname = "Arial";
    text.text = "\xC2\xA9 Anna\r\n";
    ProjectImageEntry logo;
    logo.Path = "/logos/sun.png";
    ProjectFrameEntry frame;
    ResizePanelState panel{.pic_width = 1600, .pic_height = 1600};
    if (with_additions) {
        text.anchored = AnchoredPlacement{Anchor::kBottomRight, 3.0, 5.0};
        logo.anchored = AnchoredPlacement{Anchor::kTopLeft, 0.0, 20.5};
        frame.relative_size_percent = 1.5;
        panel.mode = ResizeMode::kShortSide;
        panel.side = 1080;
        panel.never_enlarge = true;
        panel.resize_first = true;
    }
    p.entries.emplace_back(text);
    p.entries.emplace_back(logo);
    p.entries.emplace_back(frame);
    p.entries.emplace_back(ProjectResizeEntry{{1600, 1600, true, 0}, panel});
    return p;
}

std::string ErrorOf(const Bytes& b) {
    try {
        ParseProject(b);
    } catch (const lumetra::Error& e) {
        return e.what();
    }
    return "<no error>";
}

// Where the record of `type` for `layer` starts in the extension block, or 0 when there is none.
size_t RecordAt(const Bytes& b, uint32_t type, uint32_t layer) {
    static const uint8_t kMagic[8] = {'L', 'M', 'T', 'R', 'E', 'X', 'T', 0x1A};
    const auto found = std::search(b.begin(), b.end(), std::begin(kMagic), std::end(kMagic));
    if (found == b.end()) return 0;
    size_t at = size_t(found - b.begin()) + 16;
    while (at + 12 <= b.size()) {
        if (wtl::GetI32(b, at) == int32_t(type) && wtl::GetI32(b, at + 4) == int32_t(layer)) return at;
        at += 12 + size_t(wtl::GetI32(b, at + 8));
    }
    return 0;
}

TEST(ProjectAdditions, ReadBackWhole) {
    const ProjectData read = ParseProject(SerializeProject(Sample(true)));
    EXPECT_EQ(std::get<ProjectTextEntry>(read.entries[0]).anchored, (AnchoredPlacement{Anchor::kBottomRight, 3.0, 5.0}));
    EXPECT_EQ(std::get<ProjectImageEntry>(read.entries[1]).anchored, (AnchoredPlacement{Anchor::kTopLeft, 0.0, 20.5}));
    EXPECT_EQ(std::get<ProjectFrameEntry>(read.entries[2]).relative_size_percent, 1.5);
    const auto& panel = std::get<ProjectResizeEntry>(read.entries[3]).panel;
    ASSERT_TRUE(panel);
    EXPECT_EQ(*panel, std::get<ProjectResizeEntry>(Sample(true).entries[3]).panel);

    // And the layers built from them carry them.
    const LayerList stack = BuildLayers(read, {});
    EXPECT_TRUE(static_cast<const TextLayer&>(stack[0]).anchored);
    EXPECT_TRUE(static_cast<const ImageLayer&>(stack[1]).anchored);
    EXPECT_EQ(static_cast<const FrameLayer&>(stack[2]).relative_size_percent, 1.5);
    const ProjectData again = CaptureProject(stack);
    EXPECT_EQ(std::get<ProjectImageEntry>(again.entries[1]).anchored, std::get<ProjectImageEntry>(read.entries[1]).anchored);
    EXPECT_EQ(std::get<ProjectFrameEntry>(again.entries[2]).relative_size_percent, 1.5);
}

TEST(ProjectAdditions, ADesignWithoutThemWritesTheSameBytesAsBefore) {
    // Only the resize panel record is there, as before the additions existed.
    const Bytes plain = SerializeProject(Sample(false));
    EXPECT_EQ(RecordAt(plain, 3, 3), 0u);
    EXPECT_EQ(RecordAt(plain, 4, 0), 0u);
    EXPECT_EQ(RecordAt(plain, 5, 2), 0u);
    const Bytes with = SerializeProject(Sample(true));
    // The additions only add records to the block: everything before it is the same.
    ASSERT_GT(with.size(), plain.size());
    const size_t block = RecordAt(plain, 1, 3) - 16;
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + std::ptrdiff_t(block), with.begin()));
}

TEST(ProjectAdditions, DamagedAdditionsAreRefused) {
    const Bytes good = SerializeProject(Sample(true));
    const size_t anchored = RecordAt(good, 4, 0), mode = RecordAt(good, 3, 3), frame = RecordAt(good, 5, 2);
    ASSERT_TRUE(anchored && mode && frame);
    const auto changed = [&](auto edit) {
        Bytes b = good;
        edit(b);
        return b;
    };
    const struct {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"anchor 9", changed([&](Bytes& b) { b[anchored + 12] = 9; }), "placement of layer 1 holds values out of range"},
        {"margin 60 %", changed([&](Bytes& b) { wtl::PutF64(b, anchored + 12 + 8, 60.0); }), "out of range"},
        {"size 0 %", changed([&](Bytes& b) { wtl::PutF64(b, anchored + 12 + 16, 0.0); }), "out of range"},
        {"placement on a resize layer", changed([&](Bytes& b) { wtl::PutI32(b, anchored + 4, 3); }),
         "neither text nor image"},
        {"short placement", changed([&](Bytes& b) { wtl::PutI32(b, anchored + 8, 8); }), "ends"},
        {"resize mode 6", changed([&](Bytes& b) { b[mode + 12] = 6; }), "resize mode of layer 4 holds values out of range"},
        {"side 20000", changed([&](Bytes& b) { wtl::PutI32(b, mode + 12 + 4, 20000); }), "out of range"},
        {"mode on a text layer", changed([&](Bytes& b) { wtl::PutI32(b, mode + 4, 0); }), "not a resize layer"},
        {"frame size 200 %", changed([&](Bytes& b) { wtl::PutF64(b, frame + 12, 200.0); }), "impossible frame size"},
        {"frame size on a logo", changed([&](Bytes& b) { wtl::PutI32(b, frame + 4, 1); }), "not a frame"},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf(c.bytes);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

TEST(ProjectAdditions, AModeRecordWithoutAPanelStandsOnTheRecord) {
    // A writer may give the mode alone: the panel is then made from the record, as a plain file's is.
    ProjectData p = Sample(true);
    Bytes b = SerializeProject(p);
    const size_t panel = RecordAt(b, 1, 3);
    ASSERT_NE(panel, 0u);
    wtl::PutI32(b, panel, 77);  // the panel record becomes one of an unknown type, which is skipped
    const ProjectData read = ParseProject(b);
    const auto& got = std::get<ProjectResizeEntry>(read.entries[3]).panel;
    ASSERT_TRUE(got);
    EXPECT_EQ(got->mode, ResizeMode::kShortSide);
    EXPECT_EQ(got->pic_width, 1600);
    EXPECT_TRUE(got->resize_first);

    // A record beyond the panel's limits cannot stand for a panel: what is read must write back to a file
    // that reads, so such a file is refused like a panel record out of range.
    std::get<ProjectResizeEntry>(p.entries[3]).record.width = 20000;
    b = SerializeProject(p);
    wtl::PutI32(b, RecordAt(b, 1, 3), 77);
    EXPECT_NE(ErrorOf(b).find("resize panel of layer 4 holds values out of range"), std::string::npos) << ErrorOf(b);
}

TEST(ProjectAdditions, AutomaticChoicesReadBackAndAreChecked) {
    ProjectData p = Sample(true);
    auto& text = std::get<ProjectTextEntry>(p.entries[0]);
    auto& logo = std::get<ProjectImageEntry>(p.entries[1]);
    text.anchored->auto_anchors = kCornerAnchors | AnchorBit(Anchor::kBottom);
    text.anchored->auto_color = AutoColor{0xF0F0F0, 0x102030};
    logo.anchored->auto_color = AutoColor{};
    const Bytes good = SerializeProject(p);
    const ProjectData read = ParseProject(good);
    EXPECT_EQ(std::get<ProjectTextEntry>(read.entries[0]).anchored, text.anchored);
    EXPECT_EQ(std::get<ProjectImageEntry>(read.entries[1]).anchored, logo.anchored);
    // Through the layers and back.
    const ProjectData again = CaptureProject(BuildLayers(read, {}));
    EXPECT_EQ(std::get<ProjectTextEntry>(again.entries[0]).anchored, text.anchored);
    EXPECT_EQ(std::get<ProjectImageEntry>(again.entries[1]).anchored, logo.anchored);
    // Only what is used is written: the logo has no automatic anchors.
    EXPECT_EQ(RecordAt(good, 6, 1), 0u);

    const size_t anchors = RecordAt(good, 6, 0), colors = RecordAt(good, 7, 0), placement = RecordAt(good, 4, 1);
    ASSERT_TRUE(anchors && colors && placement);
    const auto changed = [&](auto edit) {
        Bytes b = good;
        edit(b);
        return b;
    };
    const struct {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"no anchor", changed([&](Bytes& b) { wtl::PutI32(b, anchors + 12, 0); }), "name no anchor or an unknown one"},
        {"a tenth anchor", changed([&](Bytes& b) { wtl::PutI32(b, anchors + 12, 0x3FF); }), "an unknown one"},
        {"not a colour", changed([&](Bytes& b) { wtl::PutI32(b, colors + 12 + 4, 0x1000000); }), "are not colours"},
        {"short colours", changed([&](Bytes& b) { wtl::PutI32(b, colors + 8, 4); }), "ends"},
        {"on a resize layer", changed([&](Bytes& b) { wtl::PutI32(b, anchors + 4, 3); }), "no anchored placement"},
        // The logo's placement record becomes an unknown one: its automatic colour has nothing to belong to.
        {"without a placement", changed([&](Bytes& b) { wtl::PutI32(b, placement, 77); }), "no anchored placement"},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf(c.bytes);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

}  // namespace
