// Project files: the byte layout, strict reading, path resolution, the extension block, and import that
// never costs the current design.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/design/project_file.h"
#include "core/design/project_records_internal.h"
#include "core/base/error.h"
#include "../support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace lumetra::design;
using namespace lumetra::layers;
using Bytes = std::vector<uint8_t>;

// ---- helpers ----

int32_t I32At(const Bytes& b, size_t at) { return wtl::GetI32(b, at); }

void SetI32(Bytes& b, size_t at, int32_t v) { wtl::PutI32(b, at, v); }

// Splits each UTF-16 code unit into two bytes, low byte first, which is how strings and the header
// are stored; there is no conversion beyond that.
Bytes Utf16Bytes(std::u16string_view s) {
    Bytes b;
    for (char16_t u : s) {
        b.push_back(static_cast<uint8_t>(u & 0xFF));
        b.push_back(static_cast<uint8_t>(u >> 8));
    }
    return b;
}

// The 100-byte header that every project file must begin with; its length is why the layer count
// sits at offset 100 in the tests below.
const Bytes kHeaderBytes = Utf16Bytes(u"WaterMark Layer File v1.0! SoftWare By QOR (2008).");

// Returns the message of the Error thrown by ParseProject, or a marker when parsing succeeds, so
// cases can check refusals and successes by text alone.
std::string ErrorOf(const Bytes& bytes) {
    try {
        ParseProject(bytes);
    } catch (const lumetra::Error& e) {
        return e.what();
    }
    return "<no error>";
}

using lumetra::testing::TempDir;

// A file that cannot be opened yields an empty vector, because the iterator over a failed stream
// starts at its end.
Bytes ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const Bytes& b) {
    // An ofstream opened this way truncates, so the file holds exactly the given bytes afterwards.
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Records with every field set, each to a value distinct from its neighbours, so that a field left out of
// the codec or put at a wrong offset shows.
TMyTEXT_LAYER SampleText() {
    TMyTEXT_LAYER r;
    // 0.25, 0.75 and 0.125 are exact in binary, so doubles can be compared with plain equality
    // after a round trip.
    r.opacity = 200; r.rotate = 45; r.isTile = true; r.tile_space = 12; r.X = 0.25; r.Y = 0.75;
    r.autosize = true; r.true_width = 301; r.add_textwidth = 302; r.add_textheight = 303;
    r.text_ratio_x = 0.3; r.text_ratio_y = 0.125; r.isBold = true; r.isItalic = true; r.isUnderline = true;
    r.is90 = true; r.isLeft = false; r.isCenter = true; r.isRight = false; r.FontIndex = 7; r.FontWidth = 11;
    r.FontHeight = 22; r.line_number = 26; r.FontColor = 0x00112233; r.FontLock = true; r.isShadow = true;
    r.ShadowColor = 0x00445566; r.ShadowDic = -3; r.ShadowSoft = 4; r.BackOpen = true; r.BackColor = 0x00778899;
    return r;
}

TMyImage_LAYER SampleImage() {
    TMyImage_LAYER r;
    r.Lock = true; r.width_scale = 150; r.height_scale = 80; r.opacity = 128; r.rotate = 270; r.isTile = true;
    r.tile_space = 5; r.X = 0.1; r.Y = 0.9; r.autosize = true; r.true_width = 9; r.add_ImageWidth = 64;
    r.add_ImageHeight = 32; r.Image_ratio_x = 0.2; r.Image_ratio_y = 0.5; r.isshadow = true; r.shadowDis = -7;
    r.shadowSoft = 10; r.shadowColor = 0x00010203; r.isColor = true; r.ColorSub = 40; r.ColorValue = 0x00FFFFFF;
    return r;
}

TMyFrame_LAYER SampleFrame() {
    TMyFrame_LAYER r;
    r.Texture = true; r.Frame = true; r.Outline = true; r.Texture_index = 3; r.Frame_index = 4;
    r.OutlineColor = 0x00ABCDEF; r.Texture_line_Type = 2; r.Texture_line_Size = 15; r.Texture_line = true;
    r.Texture_Line_Width = 3; r.Texture_line_color = 0x00102030; r.Texture_Opacity = 99;
    // Point i is (100 + i, 200 + i), so a point written to a neighbouring slot changes the bytes
    // and shows.
    for (int i = 0; i < 5; ++i) r.texture_point[i] = {100 + i, 200 + i};
    r.X = -8; r.Y = 9; r.Frame_Color = 0x00405060; r.Frame_Opacity = 70; r.Frame_High = true; r.Frame_Low = true;
    r.Outline_width = 6; r.Outline_Frame_width = -4; r.Outline_Color1 = 1; r.Outline_Color2 = 2;
    r.Outline_Color3 = 3; r.frame_index_old = 5; r.frame_index_new = 6;
    return r;
}

TMyCrop_LAYER SampleCrop() {
    TMyCrop_LAYER r;
    r.Mode_pels = true; r.Mode_Bfb = true; r.lock = true; r.rect_x = 10.5; r.rect_y = 20.25; r.rect_x1 = 90;
    r.rect_y1 = 80.75; r.trim_x_old = 11; r.trim_y_old = 21; r.trim_x1_old = 91; r.trim_y1_old = 81;
    return r;
}

// Width and height of -1 are the percentage form that older files store, with lock set.
TMyResize_LAYER SampleResize() { return {-1, -1, true, 1}; }

TMyNAMe_LAYER SampleName() { return {true, true, 7, u'Z', 2, 5}; }

// ---- record layout ----

// Every field set to a value none of whose bytes is zero: the encoded record must then be zero exactly at
// the layout's padding bytes.
TEST(ProjectRecords, FieldsCoverEveryByteButThePadding) {
    // This bit pattern has no zero byte and is a finite double slightly above 1, so every byte of
    // each double field becomes non-zero.
    const double d = std::bit_cast<double>(uint64_t{0x3FF1223344556677});
    // -1 makes all four bytes of an int32 0xFF.
    const int32_t i = -1;

    // Aggregate initialisation follows the declaration order of the fields, so these lists must
    // match each record's field order; each Boolean set true encodes as byte 1.
    TMyTEXT_LAYER t{i, i, true, i, d, d, true, i, i, i, d, d, true, true, true, true, true, true, true,
                    i, i, i, i, i, true, true, i, i, i, true, i};
    TMyImage_LAYER m{true, i, i, i, i, true, i, d, d, true, i, i, i, d, d, true, i, i, i, true, i, i};
    // The texture points are zero in the initialiser and are set to -1 by the loop below, so they
    // are non-zero too.
    TMyFrame_LAYER f{true, true, true, i, i, i, i, i, true, i, i, i, {}, i, i, i, i, true, true, i, i, i, i, i, i, i};
    for (auto& p : f.texture_point) p = {i, i};
    TMyCrop_LAYER c{true, true, true, d, d, d, d, i, i, i, i};
    TMyResize_LAYER r{i, i, true, i};
    // 0xFFFF fills both bytes of the char16_t field.
    TMyNAMe_LAYER n{true, true, i, char16_t{0xFFFF}, i, i};

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<std::pair<size_t, size_t>> padding;  // [from, to)
    };
    const auto vec = [](const auto& a) { return std::vector<uint8_t>(a.begin(), a.end()); };
    const Case cases[] = {
        {"text", vec(wtl::EncodeText(t)), {{9, 12}, {33, 36}, {71, 72}, {94, 96}, {109, 112}, {116, 120}}},
        {"image", vec(wtl::EncodeImage(m)), {{1, 4}, {21, 24}, {28, 32}, {49, 52}, {81, 84}, {97, 100}, {108, 112}}},
        {"frame", vec(wtl::EncodeFrame(f)), {{3, 4}, {25, 28}, {98, 100}}},
        {"crop", vec(wtl::EncodeCrop(c)), {{3, 8}}},
        {"resize", vec(wtl::EncodeResize(r)), {{9, 12}}},
        {"rename", vec(wtl::EncodeName(n)), {{2, 4}, {10, 12}}},
    };
    // Expected encoded sizes in the order of cases; the text size 120 and the resize size 16 are
    // the record sizes the file tests below check.
    const size_t sizes[] = {120, 112, 128, 56, 16, 20};
    for (size_t k = 0; k < 6; ++k) {
        const auto& cs = cases[k];
        ASSERT_EQ(cs.bytes.size(), sizes[k]) << cs.name;
        for (size_t at = 0; at < cs.bytes.size(); ++at) {
            bool pad = false;
            // A byte counts as padding when any [from, to) range holds it; for text, bytes 9 to 11
            // follow the Boolean at offset 8.
            for (auto [from, to] : cs.padding) pad = pad || (at >= from && at < to);
            if (pad) {
                EXPECT_EQ(cs.bytes[at], 0) << cs.name << " padding byte " << at;
            } else {
                EXPECT_NE(cs.bytes[at], 0) << cs.name << " byte " << at << " belongs to no field";
            }
        }
    }
}

TEST(ProjectRecords, FieldsSitAtTheirOffsetsLittleEndian) {
    const auto t = wtl::EncodeText(SampleText());
    EXPECT_EQ(wtl::GetI32(t, 0), 200);
    EXPECT_EQ(wtl::GetF64(t, 16), 0.25);
    EXPECT_EQ(t[67], 1);  // is90
    EXPECT_EQ(wtl::GetI32(t, 72), 7);
    EXPECT_EQ(wtl::GetI32(t, 100), -3);
    EXPECT_EQ(t[88], 0x33);  // FontColor 0x00112233, low byte first
    EXPECT_EQ(t[91], 0x00);

    const auto m = wtl::EncodeImage(SampleImage());
    EXPECT_EQ(wtl::GetF64(m, 32), 0.1);
    EXPECT_EQ(wtl::GetI32(m, 104), 0x00FFFFFF);

    // Points take 8 bytes each from offset 40, so the fifth point's y sits at 40 + 4 * 8 + 4 = 76
    // and holds 200 + 4 = 204; X follows the points at 40 + 5 * 8 = 80.
    const auto f = wtl::EncodeFrame(SampleFrame());
    EXPECT_EQ(wtl::GetI32(f, 40), 100);  // first point x, y
    EXPECT_EQ(wtl::GetI32(f, 44), 200);
    EXPECT_EQ(wtl::GetI32(f, 76), 204);  // fifth point y
    EXPECT_EQ(wtl::GetI32(f, 80), -8);
    EXPECT_EQ(wtl::GetI32(f, 124), 6);

    const auto c = wtl::EncodeCrop(SampleCrop());
    EXPECT_EQ(wtl::GetF64(c, 8), 10.5);
    EXPECT_EQ(wtl::GetI32(c, 52), 81);

    const auto n = wtl::EncodeName(SampleName());
    // The char16_t 'Z' is stored low byte first at offset 8, with its zero high byte at 9.
    EXPECT_EQ(n[8], 'Z');
    EXPECT_EQ(n[9], 0);
    EXPECT_EQ(wtl::GetI32(n, 16), 5);

    // Decoding gives back what was encoded, and reads any non-zero Boolean byte as true.
    auto raw = wtl::EncodeResize(SampleResize());
    // Offset 8 holds the lock flag; the value 2 there must still read back as true.
    raw[8] = 2;
    const auto back = wtl::DecodeResize(raw);
    EXPECT_EQ(back.width, -1);
    EXPECT_TRUE(back.lock);
    EXPECT_EQ(back.smooth, 1);
    // Decoding and then encoding again must give identical bytes, so no field is lost or moved by
    // the decoder.
    EXPECT_EQ(wtl::EncodeText(wtl::DecodeText(t)), t);
    EXPECT_EQ(wtl::EncodeImage(wtl::DecodeImage(m)), m);
    EXPECT_EQ(wtl::EncodeFrame(wtl::DecodeFrame(f)), f);
    EXPECT_EQ(wtl::EncodeCrop(wtl::DecodeCrop(c)), c);
    EXPECT_EQ(wtl::EncodeName(wtl::DecodeName(n)), n);
}

// ---- a stack of every kind ----

LayerList SampleStack() {
    // Holds one layer of each of the six kinds the format stores, in the order text, image, frame,
    // crop, resize, rename. The round-trip test below relies on this order.
    LayerList stack;
    // A non-ASCII character in UTF-8 and a line in braces check that text survives the UTF-16
    // storage unchanged.
    auto text = std::make_unique<TextLayer>(std::vector<std::string>{"Hello \xE2\x82\xAC", "{date}"},
                                             SampleText());
    text->Fontname = "Liberation Sans";
    text->scale = 0.25;
    stack.Add(std::move(text));

    auto image = std::make_unique<ImageLayer>(lumetra::Bitmap(2, 2), lumetra::Bitmap(2, 2));
    image->image_layer = SampleImage();
    image->Path = "/photos/logos/sun.png";
    image->Visible = false;  // visibility is not stored: it comes back visible
    stack.Add(std::move(image));

    auto frame = std::make_unique<FrameLayer>(lumetra::Bitmap(),
                                               lumetra::Bitmap(), 0, 0);
    frame->Frame_layer = SampleFrame();
    frame->Texture_Path = "/data/tex/wood.jpg";
    frame->Frame_Path = "/data/pat/p1.png";
    stack.Add(std::move(frame));

    auto crop = std::make_unique<CropLayer>(0, 0, 0, 0, 0, 0, 0, 0);
    crop->Crop_layer = SampleCrop();
    stack.Add(std::move(crop));

    auto resize = std::make_unique<ResizeLayer>();
    resize->Resize_layer = SampleResize();
    resize->panel_state = ResizePanelState{false, 800, std::nullopt, 50, 40, "Sharpen"};
    stack.Add(std::move(resize));

    auto name = std::make_unique<RenameLayer>();
    name->name_layer = SampleName();
    name->name = "Photo_###";
    name->ext = "*";
    stack.Add(std::move(name));
    return stack;
}

TEST(ProjectFile, ExportAndImportGiveBackTheStack) {
    TempDir dir;
    const fs::path file = dir.path() / "design.wtl";
    // The old file is longer than the export will be, so leftover old bytes would follow the new
    // content if the file were not replaced whole.
    WriteAll(file, Bytes(5000, 0xAA));  // an older file of that name is replaced whole
    const LayerList original = SampleStack();
    ASSERT_TRUE(ExportProject(original, file));

    ProjectImportContext ctx;
    // None of the stored paths holds a folder name that resolution looks for, so every path comes
    // back exactly as stored.
    ctx.program_folder = dir.path() / "program";
    std::vector<std::string> warnings;
    const LayerList back = ImportProject(file, ctx, &warnings);
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(back.Count(), original.Count());
    for (size_t i = 0; i < back.Count(); ++i) {
        // The layers come back with the same IDs and in the same order; all are visible, even the
        // image that was hidden.
        EXPECT_EQ(back[i].ID, original[i].ID) << i;
        EXPECT_TRUE(back[i].Visible) << i;
    }

    const auto& t = dynamic_cast<const TextLayer&>(back[0]);
    EXPECT_EQ(wtl::EncodeText(t.text_layer), wtl::EncodeText(SampleText()));
    EXPECT_EQ(t.Fontname, "Liberation Sans");
    EXPECT_EQ(t.text, (std::vector<std::string>{"Hello \xE2\x82\xAC", "{date}"}));
    EXPECT_EQ(t.scale, 0.25);

    const auto& m = dynamic_cast<const ImageLayer&>(back[1]);
    EXPECT_EQ(wtl::EncodeImage(m.image_layer), wtl::EncodeImage(SampleImage()));
    EXPECT_EQ(m.Path, fs::path("/photos/logos/sun.png"));

    // Import recomputes the list positions and the pattern indexes; the rest of the record stands.
    const auto& f = dynamic_cast<const FrameLayer&>(back[2]);
    // The context has no texture or pattern list, so neither file is found: both list indexes
    // become -1, frame_index_old -1 and frame_index_new 0.
    auto expected = SampleFrame();
    expected.Texture_index = -1;
    expected.Frame_index = -1;
    expected.frame_index_new = 0;
    expected.frame_index_old = -1;
    EXPECT_EQ(wtl::EncodeFrame(f.Frame_layer), wtl::EncodeFrame(expected));
    EXPECT_EQ(f.Texture_Path, fs::path("/data/tex/wood.jpg"));
    EXPECT_EQ(f.Frame_Path, fs::path("/data/pat/p1.png"));

    EXPECT_EQ(wtl::EncodeCrop(dynamic_cast<const CropLayer&>(back[3]).Crop_layer), wtl::EncodeCrop(SampleCrop()));

    const auto& r = dynamic_cast<const ResizeLayer&>(back[4]);
    EXPECT_EQ(wtl::EncodeResize(r.Resize_layer), wtl::EncodeResize(SampleResize()));
    ASSERT_TRUE(r.panel_state.has_value());
    EXPECT_EQ(*r.panel_state, (ResizePanelState{false, 800, std::nullopt, 50, 40, "Sharpen"}));

    const auto& n = dynamic_cast<const RenameLayer&>(back[5]);
    EXPECT_EQ(wtl::EncodeName(n.name_layer), wtl::EncodeName(SampleName()));
    EXPECT_EQ(n.name, "Photo_###");
    EXPECT_EQ(n.ext, "*");

}

// The panel state goes through capture, serialization and parsing and must come back equal in the
// resize entry.
TEST(ProjectFile, AResizeLayerSavesItsOwnPanelState) {
    LayerList stack;
    auto resize = std::make_unique<ResizeLayer>();
    resize->Resize_layer = {-1, -1, false, 0};
    const ResizePanelState own{false, 640, 480, 25, 75, "Sawtooth"};
    resize->panel_state = own;
    stack.Add(std::move(resize));

    const auto project = ParseProject(SerializeProject(CaptureProject(stack)));
    const auto& entry = std::get<ProjectResizeEntry>(project.entries.at(0));
    ASSERT_TRUE(entry.panel.has_value());
    EXPECT_EQ(*entry.panel, own);
}

// ---- the bytes of small files ----

TEST(ProjectFile, TextLayerBytes) {
    struct Case {
        std::vector<std::string> lines;
        Bytes text;  // the text string's bytes after its length
    };
    // L counts bytes, not characters: "AB" plus CR LF is four UTF-16 units, that is 8 bytes.
    const Case cases[] = {
        {{"AB"}, {'A', 0, 'B', 0, '\r', 0, '\n', 0}},  // L = 8: the last line ends with CR LF too
        {{}, {}},                                       // empty text: L = 0 and no bytes
    };
    for (const auto& c : cases) {
        LayerList stack;
        auto text = std::make_unique<TextLayer>(c.lines, SampleText());
        text->Fontname = "Arial";
        stack.Add(std::move(text));
        const Bytes b = SerializeProject(CaptureProject(stack));

        // The 120-byte record runs from 112 to 232, after the count at 100, the kind at 104 and
        // the size at 108. FontIndex is repeated at 232, and then comes the byte length of the
        // font name at 236, which is 10 for five UTF-16 characters.
        EXPECT_TRUE(std::equal(kHeaderBytes.begin(), kHeaderBytes.end(), b.begin()));
        EXPECT_EQ(I32At(b, 100), 1);    // N
        EXPECT_EQ(I32At(b, 104), 0);    // kind
        EXPECT_EQ(I32At(b, 108), 120);  // record size
        EXPECT_EQ(I32At(b, 232), 7);    // FontIndex again, after the record
        EXPECT_EQ(I32At(b, 236), 10);   // "Arial"
        EXPECT_EQ(b[240], 'A');
        // The name's 10 bytes start at 240, so the text's length field follows at 250.
        const size_t text_at = 240 + 10;
        ASSERT_GE(b.size(), text_at + 4);
        EXPECT_EQ(I32At(b, text_at), static_cast<int32_t>(c.text.size()));
        // Nothing follows: a scale of 1 and no resize layer need no extension block.
        EXPECT_EQ(Bytes(b.begin() + text_at + 4, b.end()), c.text);

        const auto back = BuildLayers(ParseProject(b), {});
        EXPECT_EQ(dynamic_cast<const TextLayer&>(back[0]).text, c.lines);
    }
}

TEST(ProjectFile, TextSplitsAtEveryKindOfLineBreak) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // CR LF is one break, a lone CR or LF is one break each, and a final break adds no empty line,
    // so "A\r\n\r\n" gives "A" and a single empty line.
    const Case cases[] = {
        {"", {}},
        {"A", {"A"}},
        {"A\r\n", {"A"}},
        {"A\r\nB\rC\nD", {"A", "B", "C", "D"}},
        {"\r\n", {""}},
        {"A\r\n\r\n", {"A", ""}},
        {"A\n\rB", {"A", "", "B"}},  // LF then CR is two breaks
    };
    for (const auto& c : cases) EXPECT_EQ(SplitProjectText(c.text), c.lines) << testing::PrintToString(c.text);
}

TEST(ProjectFile, EmptyStackFileAndExport) {
    Bytes b = kHeaderBytes;
    // 104 bytes hold the 100-byte header and a zero layer count, which resize fills with zeros.
    b.resize(104, 0);  // N = 0
    const auto project = ParseProject(b);
    EXPECT_TRUE(project.entries.empty());
    EXPECT_EQ(BuildLayers(project, {}).Count(), 0u);

    TempDir dir;
    // An empty stack makes export return false and create no file, whereas other failures below
    // throw.
    EXPECT_FALSE(ExportProject(LayerList{}, dir.path() / "none.wtl"));
    EXPECT_FALSE(fs::exists(dir.path() / "none.wtl"));
}

// ---- path resolution ----

TEST(ProjectFile, StoredPathsFromOtherInstallationsAreReRooted) {
    const fs::path prog = "/opt/lumetra";
    struct Case {
        const char* stored;
        const char* folder;
        int levels_up;
        fs::path expected;
    };
    // Resolution looks, case-sensitively, for the named folder levels_up folders above the file
    // name and accepts both separators. When the folder is found, it and everything after it go
    // under the program folder; otherwise the stored text is kept as it is. For example,
    // "D:\old\Example\sun.png" with 2 levels has "old" there and stays unchanged.
    const Case cases[] = {
        {"D:\\old\\Example\\Logos\\sun.png", "Example", 2, prog / "Example" / "Logos" / "sun.png"},
        {"D:\\old\\example\\Logos\\sun.png", "Example", 2, "D:\\old\\example\\Logos\\sun.png"},
        {"/home/ann/Example/Logos/sun.png", "Example", 2, prog / "Example" / "Logos" / "sun.png"},
        {"D:/old\\Example/Logos\\sun.png", "Example", 2, prog / "Example" / "Logos" / "sun.png"},
        {"Example\\Logos\\sun.png", "Example", 2, "Example\\Logos\\sun.png"},  // no third separator
        {"D:\\old\\Example\\sun.png", "Example", 2, "D:\\old\\Example\\sun.png"},  // the file's own folder
        {"C:\\Program Files\\WM\\Texture\\wood.jpg", "Texture", 1, prog / "Texture" / "wood.jpg"},
        {"C:\\WM\\texture\\wood.jpg", "Texture", 1, "C:\\WM\\texture\\wood.jpg"},
        {"C:\\WM\\pattern\\p1.png", "pattern", 1, prog / "pattern" / "p1.png"},
        {"C:\\WM\\Pattern\\p1.png", "pattern", 1, "C:\\WM\\Pattern\\p1.png"},
        {"pattern\\p1.png", "pattern", 1, "pattern\\p1.png"},
        {"", "pattern", 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveStoredPath(c.stored, c.folder, c.levels_up, prog), c.expected) << c.stored;
    }
    // Patterns are stored under "pattern" and kept in the program's "Pattern" folder.
    EXPECT_EQ(ResolveStoredPath("C:\\WM\\pattern\\p1.png", kStoredPatternFolder, 1, prog, kPatternFolder),
              prog / "Pattern" / "p1.png");
}

TEST(ProjectFile, FrameImportLooksUpListsAndRunsTheLoaders) {
    ProjectData project;
    project.entries.emplace_back(ProjectFrameEntry{SampleFrame(), "C:\\WM\\Texture\\wood.jpg", "C:\\WM\\Pattern\\p.png"});
    project.entries.emplace_back(ProjectImageEntry{SampleImage(), "D:\\x\\Example\\Logos\\sun.png", 1.0});

    ProjectImportContext ctx;
    ctx.program_folder = "/opt/lumetra";
    // The texture path is re-rooted to /opt/lumetra/Texture/wood.jpg, which is the second list
    // entry, so the loader sees index 1. The stored pattern folder "Pattern" does not match
    // "pattern", so that path stays unchanged and its index is -1.
    ctx.texture_list = {"/opt/lumetra/Texture/a.jpg", "/opt/lumetra/Texture/wood.jpg"};
    ctx.pattern_list = {"/opt/lumetra/pattern/p.png"};
    std::vector<std::string> calls;
    // The loaders record their calls so that the test can check both the order (texture, pattern,
    // logo) and the values they see.
    ctx.load_texture = [&](FrameLayer& f) {
        calls.push_back("texture " + f.Texture_Path.string() + " " + std::to_string(f.Frame_layer.Texture_index));
    };
    ctx.load_pattern = [&](FrameLayer& f) {
        calls.push_back("pattern " + f.Frame_Path.string() + " " + std::to_string(f.Frame_layer.Frame_index) + " " +
                        std::to_string(f.Frame_layer.frame_index_old) + "/" +
                        std::to_string(f.Frame_layer.frame_index_new));
    };
    ctx.load_logo = [&](ImageLayer& m) {
        calls.push_back("logo " + m.Path.string());
        throw lumetra::Error("the logo is gone");  // a loader failure keeps the layer
    };
    std::vector<std::string> warnings;
    const auto stack = BuildLayers(project, ctx, &warnings);

    ASSERT_EQ(stack.Count(), 2u);
    EXPECT_EQ(calls, (std::vector<std::string>{"texture /opt/lumetra/Texture/wood.jpg 1",
                                               "pattern C:\\WM\\Pattern\\p.png -1 -1/0",
                                               "logo /opt/lumetra/Example/Logos/sun.png"}));
    // The logo loader's message becomes the only warning, and the layer still counts among the
    // two.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("the logo is gone"), std::string::npos);
}

// ---- strict reading ----

Bytes OneResizeLayer() {
    // The smallest file: a 100-byte header, count, kind and size of 4 bytes each, and a 16-byte
    // pixel-mode record make 128 bytes, with no extension block.
    LayerList stack;
    auto resize = std::make_unique<ResizeLayer>();
    resize->Resize_layer = {640, 480, true, 0};
    stack.Add(std::move(resize));
    return SerializeProject(CaptureProject(stack));
}

TEST(ProjectFile, RejectsWhatItCannotReadFaithfully) {
    const Bytes good = OneResizeLayer();  // header, N = 1, kind at 104, size at 108, record at 112
    ASSERT_EQ(good.size(), 128u);
    const auto with = [&](size_t at, int32_t v) {
        Bytes b = good;
        SetI32(b, at, v);
        return b;
    };
    Bytes other_header = good;
    // Changing the case of the first character is enough for the header to be refused.
    other_header[0] = 'w';
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    const Case cases[] = {
        {"empty file", {}, "Open failed! please open the correct watermark template file(*.WTL)"},
        {"half a header", Bytes(good.begin(), good.begin() + 60), "please open the correct watermark template"},
        {"another header", other_header, "please open the correct watermark template"},
        {"kind 6", with(104, 6), "layer 1 has the unknown kind 6"},
        {"kind -1", with(104, -1), "layer 1 has the unknown kind -1"},
        {"size of another kind", with(108, 20), "layer 1 (resize) has a record of 20 bytes instead of 16"},
        {"huge size", with(108, 0x7FFFFFFF), "instead of 16"},
        {"negative count", with(100, -2), "negative number of layers"},
        {"more layers than the file holds", with(100, 0x7FFFFFFF), "the file ends inside layer 2 of 2147483647"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(ErrorOf(c.bytes).find(c.message), std::string::npos) << c.name << ": " << ErrorOf(c.bytes);
    }
}

TEST(ProjectFile, EveryCutOfAFileIsRefused) {
    const Bytes full = SerializeProject(CaptureProject(SampleStack()));
    ASSERT_NO_THROW(ParseProject(full));
    // Cutting inside the extension block is an error too: its length no longer fits the file. Only cuts
    // between the last entry and the block's full magic leave a good file of the plain layout (a few stray
    // bytes after the entries are ignored, as older readers ignore them).
    const auto plain = ParseProject(full);
    // plain_end becomes the shortest cut that parses. Every shorter cut must fail with an "ends"
    // or header message, and good cuts may lie only within the 8 magic bytes after it.
    size_t plain_end = 0;
    for (size_t n = 0; n < full.size(); ++n) {
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        try {
            const auto p = ParseProject(cut);
            if (plain_end == 0) plain_end = n;
            EXPECT_LT(n, plain_end + 8) << "a good cut inside the extension block at " << n;
            EXPECT_FALSE(p.has_extension_block);
            EXPECT_EQ(p.entries.size(), plain.entries.size());
        } catch (const lumetra::Error& e) {
            const std::string m = e.what();
            EXPECT_TRUE(m.find("ends") != std::string::npos || m.find("correct watermark template") != std::string::npos)
                << n << ": " << m;
        }
    }
    EXPECT_GT(plain_end, 0u);
}

TEST(ProjectFile, StringsOfImpossibleLengthAreRefused) {
    LayerList stack;
    auto name = std::make_unique<RenameLayer>();
    name->name = "ab";
    stack.Add(std::move(name));
    Bytes b = SerializeProject(CaptureProject(stack));
    // The rename record starts at 112 and is 20 bytes long, so the name's length sits at 132; "ab"
    // is 4 bytes in UTF-16.
    const size_t name_length_at = 104 + 8 + 20;
    ASSERT_EQ(I32At(b, name_length_at), 4);
    // An odd length is not a whole number of UTF-16 units, a negative one is impossible and a huge
    // one runs past the file; each of them is reported as damage.
    for (int32_t bad : {3, -4, 0x7FFFFFFE}) {
        SetI32(b, name_length_at, bad);
        EXPECT_NE(ErrorOf(b).find("damaged"), std::string::npos) << bad << ": " << ErrorOf(b);
    }
}

TEST(ProjectFile, AFailedImportLeavesTheCurrentStackAndTheFile) {
    TempDir dir;
    const fs::path file = dir.path() / "notes.wtl";
    const Bytes not_a_project = {'h', 'e', 'l', 'l', 'o', '\n'};
    WriteAll(file, not_a_project);

    LayerList current = SampleStack();
    try {
        // The assignment happens only if ImportProject returns, so a throw leaves current with its
        // six layers.
        current = ImportProject(file, {});
        ADD_FAILURE() << "a text file imported";
    } catch (const lumetra::Error& e) {
        EXPECT_STREQ(e.what(), "Open failed! please open the correct watermark template file(*.WTL)");
    }
    EXPECT_EQ(current.Count(), 6u);
    EXPECT_EQ(ReadAll(file), not_a_project);

    // A missing file and a directory are both refused by throwing.
    EXPECT_THROW(ImportProject(dir.path() / "missing.wtl", {}), lumetra::Error);
    EXPECT_THROW(ImportProject(dir.path(), {}), lumetra::Error);
    const fs::path huge = dir.path() / "huge.wtl";
    WriteAll(huge, kHeaderBytes);
    // A file one byte over kMaxProjectFileBytes is refused even though it starts with a good
    // header.
    fs::resize_file(huge, kMaxProjectFileBytes + 1);  // sparse: costs no disk
    EXPECT_THROW(ImportProject(huge, {}), lumetra::Error);
}

// A layer the format has no kind for.
class StrayLayer : public Layer {
public:
    // Draw hands the image back unchanged and Clone makes a new one; the layer matters only
    // because export has no kind to store it under.
    StrayLayer() : Layer(9) {}
    lumetra::layers::DrawResult Draw(lumetra::Bitmap image, const lumetra::layers::PreviewScales&,
                                     const RenderContext&) const override {
        return {std::move(image), {}};
    }
    std::unique_ptr<Layer> Clone() const override { return std::make_unique<StrayLayer>(); }
};

TEST(ProjectFile, AFailedExportLeavesTheExistingFile) {
    TempDir dir;
    const fs::path file = dir.path() / "design.wtl";
    const Bytes before = {1, 2, 3};
    WriteAll(file, before);
    LayerList stack = SampleStack();
    stack.Add(std::make_unique<StrayLayer>());
    EXPECT_THROW(ExportProject(stack, file), lumetra::Error);
    // The three earlier bytes must still be there after the failed export.
    EXPECT_EQ(ReadAll(file), before);
    // A folder that does not exist makes export throw, unlike the empty stack above, which returns
    // false.
    EXPECT_THROW(ExportProject(SampleStack(), dir.path() / "no such folder" / "x.wtl"), lumetra::Error);
}

// ---- the extension block ----

TEST(ProjectFile, PlainLayoutResizeKeepsItsRecordAndWarnsAboutPercentages) {
    LayerList stack;
    auto resize = std::make_unique<ResizeLayer>();
    resize->Resize_layer = {-1, -1, false, 0};  // percentage mode, as older versions store it
    stack.Add(std::move(resize));
    auto project = ParseProject(SerializeProject(CaptureProject(stack)));
    // With no panel state and no scale other than 1, nothing needs the extension block.
    EXPECT_FALSE(project.has_extension_block);

    std::vector<std::string> warnings;
    auto back = BuildLayers(project, {}, &warnings);
    EXPECT_FALSE(dynamic_cast<const ResizeLayer&>(back[0]).panel_state.has_value());
    ASSERT_EQ(warnings.size(), 1u);
    // A percentage record without a panel gets one warning saying the layer keeps 100 %.
    EXPECT_NE(warnings[0].find("keeps 100 %"), std::string::npos) << warnings[0];

    // A pixel-mode record is complete by itself.
    EXPECT_TRUE(ProjectWarnings(ParseProject(OneResizeLayer())).empty());
}

// The block of one resize layer with a panel: 16 bytes of block header, then one record.
Bytes WithPanel() {
    LayerList stack;
    auto resize = std::make_unique<ResizeLayer>();
    resize->Resize_layer = {-1, -1, false, 0};
    resize->panel_state = ResizePanelState{false, std::nullopt, std::nullopt, 50, 50, "Smooth"};
    stack.Add(std::move(resize));
    return SerializeProject(CaptureProject(stack));
}

TEST(ProjectFile, ExtensionBlockIsRecognisedAndChecked) {
    const Bytes good = WithPanel();
    // The one resize entry ends at 128, as worked out for OneResizeLayer.
    const size_t block = 128;  // right after the one entry
    ASSERT_GT(good.size(), block + 16 + 12);
    // After the 8-byte magic come the block version at +8 and the block length at +12. Records
    // start at +16, and each holds its type, layer index and payload length before the payload.
    EXPECT_EQ(std::memcmp(good.data() + block, "LMTREXT\x1A", 8), 0);
    const size_t record = block + 16;
    EXPECT_EQ(I32At(good, record), 1);      // resize panel
    EXPECT_EQ(I32At(good, record + 4), 0);  // of layer 0

    const auto with = [&](size_t at, int32_t v) {
        Bytes b = good;
        SetI32(b, at, v);
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;  // empty: the file reads
    };
    // Bytes after the entries that do not begin with the magic are ignored, so this file still
    // reads.
    Bytes garbage(good.begin(), good.begin() + block);
    garbage.insert(garbage.end(), {'x', 'y', 'z', 0, 1, 2, 3, 4, 5, 6});
    // A record type of a later version (3 bytes of payload) placed before ours.
    Bytes unknown_record = Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(record));
    // An unknown record of type 99 for layer 0 carrying 3 payload bytes takes 12 + 3 = 15 bytes,
    // so the block length is raised by 15 to stay consistent.
    for (int32_t v : {99, 0, 3}) {
        uint8_t b[4];
        wtl::PutI32(b, 0, v);
        unknown_record.insert(unknown_record.end(), b, b + 4);
    }
    unknown_record.insert(unknown_record.end(), {7, 7, 7});
    unknown_record.insert(unknown_record.end(), good.begin() + static_cast<std::ptrdiff_t>(record), good.end());
    SetI32(unknown_record, block + 12, I32At(good, block + 12) + 15);

    const Case cases[] = {
        {"bytes after the entries that are not a block", garbage, ""},
        {"a record type of a later version", unknown_record, ""},
        {"block longer than the file", with(block + 12, I32At(good, block + 12) + 1), "ends inside the extension block"},
        {"record longer than the block", with(record + 8, 1000), "ends inside the extension block"},
        {"a newer block version", with(block + 8, 2), "newer version of Lumetra Studio"},
        {"a layer that does not exist", with(record + 4, 1), "names layer 2 of 1"},
        {"a panel with 0 %", with(record + 12 + 12, 0), "out of range"},
        {"a panel with 100000 pixels", [&] {
             Bytes b = with(record + 12 + 4, 100000);
             b[record + 12 + 1] = 1;
             return b;
         }(), "out of range"},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf(c.bytes);
        // An empty message marks a case in which the file must read without error.
        if (*c.message == 0) {
            EXPECT_EQ(error, "<no error>") << c.name;
        } else {
            EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        }
    }
    // The unknown record is skipped, and the panel record after it still reaches its layer.
    const auto read = ParseProject(unknown_record);
    EXPECT_TRUE(std::get<ProjectResizeEntry>(read.entries[0]).panel.has_value());
}

TEST(ProjectFile, ExtensionRecordsMustFitTheirLayer) {
    // A preview scale for a crop layer, a resize panel for a text layer.
    ProjectData project;
    // A preview scale other than 1 makes the text layer write a scale record of type 2 into the
    // block.
    project.entries.emplace_back(ProjectTextEntry{SampleText(), "Arial", "A\r\n", 0.5});
    project.entries.emplace_back(ProjectCropEntry{SampleCrop()});
    Bytes b = SerializeProject(project);
    const auto read = ParseProject(b);
    EXPECT_EQ(std::get<ProjectTextEntry>(read.entries[0]).scale, 0.5);

    // A scale record is a 12-byte header plus an 8-byte double, so the last record starts 20 bytes
    // before the end.
    const size_t record = b.size() - 8 - 12;  // the one scale record is the block's last
    ASSERT_EQ(I32At(b, record), 2);
    // Moving the record to layer 1, the crop layer, must be refused.
    SetI32(b, record + 4, 1);
    EXPECT_NE(ErrorOf(b).find("preview scale to a layer without one"), std::string::npos) << ErrorOf(b);
    SetI32(b, record + 4, 0);
    // Type 1 is the resize panel; attached to the text layer it is refused.
    SetI32(b, record, 1);
    EXPECT_NE(ErrorOf(b).find("not a resize layer"), std::string::npos) << ErrorOf(b);
    SetI32(b, record, 2);
    // A negative scale is refused even on a layer that has a scale.
    wtl::PutF64(b, record + 12, -1.0);
    EXPECT_NE(ErrorOf(b).find("impossible preview scale"), std::string::npos) << ErrorOf(b);
}

}  // namespace

namespace {

// The fuzzer's seeds are meant to be good files, so that fuzzing starts from the deep paths.
TEST(ProjectFile, FuzzSeedsAreGoodProjects) {
    // Every file in the seed folder must parse, and at least two must be there, so an empty folder
    // fails the test.
    const fs::path seeds = fs::path(LUMETRA_SOURCE_DIR) / "fuzz" / "corpus" / "fuzz_project_file";
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(seeds)) {
        EXPECT_NO_THROW(ParseProject(ReadAll(entry.path()))) << entry.path();
        ++count;
    }
    EXPECT_GE(count, 2u);
}

}  // namespace
