#include "core/codecs/quantize.h"

#include <libimagequant.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "core/base/error.h"
#include "core/base/lazy_library.h"
#include "core/imaging/rounding.h"

namespace {

// Opened on first use: only palette output needs it, and linked it would bring OpenMP's runtime, whose
// start-up reads the processor list and the environment, into every run.
#define LUMETRA_IMAGEQUANT_FUNCTIONS(X) \
    X(liq_attr_create_with_allocator) \
    X(liq_attr_destroy) \
    X(liq_get_palette) \
    X(liq_image_add_fixed_color) \
    X(liq_image_create_custom) \
    X(liq_image_destroy) \
    X(liq_image_quantize) \
    X(liq_result_destroy) \
    X(liq_set_dithering_level) \
    X(liq_set_max_colors) \
    X(liq_write_remapped_image_rows)
LUMETRA_LAZY_LIBRARY(ImageQuantLibrary, LUMETRA_SONAME_IMAGEQUANT, "the palette quantiser (libimagequant)",
                     LUMETRA_IMAGEQUANT_FUNCTIONS);
const ImageQuantLibrary& Liq() { return ImageQuantLibrary::Get(); }

}  // namespace

namespace lumetra::codecs {

namespace {

// libimagequant 2.x loses a row buffer or two (about 130 KB each for a 4000-pixel row) on every picture
// large enough for its low-memory mode: the buffer made when the image is created is replaced, not freed,
// when the histogram and again when the remapping makes its own. Every block the library takes for one
// quantisation therefore goes through this ledger, and what the library leaves behind is freed once its
// objects are gone. Each block carries its ledger in a 16-byte header (keeping malloc's alignment), so a
// block freed on another thread finds its way back.
struct AllocationLedger {
    std::mutex mutex;
    std::unordered_set<void*> live;
};
thread_local AllocationLedger* current_ledger = nullptr;
constexpr size_t kHeader = 16;

void* LedgerMalloc(size_t size) {
    void* raw = std::malloc(size + kHeader);
    if (!raw) return nullptr;
    AllocationLedger* ledger = current_ledger;
    std::memcpy(raw, &ledger, sizeof ledger);
    if (ledger) {
        std::lock_guard lock(ledger->mutex);
        ledger->live.insert(raw);
    }
    return static_cast<char*>(raw) + kHeader;
}

void LedgerFree(void* block) {
    if (!block) return;
    void* raw = static_cast<char*>(block) - kHeader;
    AllocationLedger* ledger = nullptr;
    std::memcpy(&ledger, raw, sizeof ledger);
    if (ledger) {
        std::lock_guard lock(ledger->mutex);
        ledger->live.erase(raw);
    }
    std::free(raw);
}

// Declared before the library's objects, so it closes after they are destroyed.
class LedgerScope {
public:
    LedgerScope() : outer_(current_ledger) { current_ledger = &ledger_; }
    ~LedgerScope() {
        current_ledger = outer_;
        for (void* raw : ledger_.live) std::free(raw);
    }
    LedgerScope(const LedgerScope&) = delete;
    LedgerScope& operator=(const LedgerScope&) = delete;

private:
    AllocationLedger ledger_;
    AllocationLedger* outer_;
};

struct LiqDeleter {
    void operator()(liq_attr* p) const { Liq().liq_attr_destroy(p); }
    void operator()(liq_image* p) const { Liq().liq_image_destroy(p); }
    void operator()(liq_result* p) const { Liq().liq_result_destroy(p); }
};
template <typename T>
using LiqPtr = std::unique_ptr<T, LiqDeleter>;

// libimagequant pulls RGBA rows on demand, so a large photo is never copied whole into RGBA.
void BgrRowToRgba(liq_color row_out[], int row, int width, void* user_info) {
    const auto* src = static_cast<const Bitmap*>(user_info);
    const Bgr* in = src->Pixels[static_cast<size_t>(row)];
    for (int x = 0; x < width; ++x) row_out[x] = liq_color{in[x].r, in[x].g, in[x].b, 255};
}

[[noreturn]] void Fail(const char* what) {
    throw Error(std::string("Cannot reduce the colours of the picture (") + what + ").");
}

uint8_t NearestIndex(const std::vector<PaletteColor>& palette, Bgr c, int exclude) {
    int best = 0;
    int best_d = 1 << 30;
    for (size_t i = 0; i < palette.size(); ++i) {
        if (static_cast<int>(i) == exclude) continue;
        const int dr = palette[i].r - c.r, dg = palette[i].g - c.g, db = palette[i].b - c.b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < best_d) {
            best_d = d;
            best = static_cast<int>(i);
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace

std::optional<IndexedImage> ExactPalette(const Bitmap& src, int max_colors) {
    if (src.empty()) return std::nullopt;
    max_colors = std::clamp(max_colors, 1, 256);
    IndexedImage out;
    out.width = src.Width;
    out.height = src.Height;
    out.indexes.resize(static_cast<size_t>(src.Width) * src.Height);
    std::vector<uint32_t> keys;  // 0xRRGGBB of each palette entry
    uint32_t last_key = 0xFFFFFFFFu;
    uint8_t last_index = 0;
    size_t i = 0;
    for (int y = 0; y < src.Height; ++y) {
        const Bgr* row = src.Pixels[static_cast<size_t>(y)];
        for (int x = 0; x < src.Width; ++x, ++i) {
            const uint32_t key = uint32_t{row[x].r} << 16 | uint32_t{row[x].g} << 8 | row[x].b;
            if (key != last_key) {
                const auto found = std::find(keys.begin(), keys.end(), key);
                if (found == keys.end()) {
                    if (static_cast<int>(keys.size()) == max_colors) return std::nullopt;
                    keys.push_back(key);
                    out.palette.push_back({row[x].r, row[x].g, row[x].b});
                    last_index = static_cast<uint8_t>(keys.size() - 1);
                } else {
                    last_index = static_cast<uint8_t>(found - keys.begin());
                }
                last_key = key;
            }
            out.indexes[i] = last_index;
        }
    }
    return out;
}

IndexedImage Quantize(const Bitmap& src, int max_colors, float dither, std::span<const PaletteColor> fixed) {
    if (src.empty()) throw Error("Cannot reduce the colours of an empty picture.");
    max_colors = std::clamp(max_colors, 2, 256);
    if (std::optional<IndexedImage> exact = ExactPalette(src, max_colors)) {
        bool fits = true;
        for (const PaletteColor& c : fixed) {
            if (std::find(exact->palette.begin(), exact->palette.end(), c) != exact->palette.end()) continue;
            if (static_cast<int>(exact->palette.size()) == max_colors) {
                fits = false;
                break;
            }
            exact->palette.push_back(c);
        }
        if (fits) return std::move(*exact);
    }
    LedgerScope ledger;
    const ImageQuantLibrary& liq = Liq();
    LiqPtr<liq_attr> attr(liq.liq_attr_create_with_allocator(LedgerMalloc, LedgerFree));
    if (!attr) Fail("out of memory");
    if (liq.liq_set_max_colors(attr.get(), max_colors) != LIQ_OK) Fail("palette size");
    LiqPtr<liq_image> image(
        liq.liq_image_create_custom(attr.get(), BgrRowToRgba, const_cast<Bitmap*>(&src), src.Width, src.Height, 0));
    if (!image) Fail("picture too large");
    for (const PaletteColor& c : fixed)
        if (liq.liq_image_add_fixed_color(image.get(), liq_color{c.r, c.g, c.b, 255}) != LIQ_OK) Fail("fixed colour");
    liq_result* raw = nullptr;
    if (liq.liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK || !raw) Fail("quantisation");
    LiqPtr<liq_result> result(raw);
    liq.liq_set_dithering_level(result.get(), dither);

    IndexedImage out;
    out.width = src.Width;
    out.height = src.Height;
    out.indexes.resize(static_cast<size_t>(src.Width) * src.Height);
    std::vector<unsigned char*> rows(static_cast<size_t>(src.Height));
    for (int y = 0; y < src.Height; ++y) rows[static_cast<size_t>(y)] = out.indexes.data() + static_cast<size_t>(y) * src.Width;
    if (liq.liq_write_remapped_image_rows(result.get(), image.get(), rows.data()) != LIQ_OK) Fail("remapping");
    const liq_palette* pal = liq.liq_get_palette(result.get());
    for (unsigned i = 0; i < pal->count; ++i) out.palette.push_back({pal->entries[i].r, pal->entries[i].g, pal->entries[i].b});
    return out;
}

IndexedImage QuantizeBlackWhite(const Bitmap& src) {
    static constexpr PaletteColor kBlackWhite[2] = {{0, 0, 0}, {255, 255, 255}};
    IndexedImage q = Quantize(src, 2, 1.0f, kBlackWhite);
    // The library orders its palette as it likes; callers rely on 0 black, 1 white.
    uint8_t map[256] = {};
    for (size_t i = 0; i < q.palette.size(); ++i) map[i] = q.palette[i] == kBlackWhite[1] ? 1 : 0;
    for (uint8_t& v : q.indexes) v = map[v];
    q.palette.assign(std::begin(kBlackWhite), std::end(kBlackWhite));
    return q;
}

IndexedImage QuantizeToDepth(const Bitmap& src, Depth depth) {
    switch (depth) {
        case Depth::Mono: {
            if (std::optional<IndexedImage> exact = ExactPalette(src, 2)) return std::move(*exact);
            return QuantizeBlackWhite(src);
        }
        case Depth::Colors16: return Quantize(src, 16);
        default: return Quantize(src, 256);
    }
}

const std::array<PaletteColor, 216>& WebPalette() {
    static const std::array<PaletteColor, 216> palette = [] {
        std::array<PaletteColor, 216> p{};
        size_t i = 0;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p[i++] = {static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51), static_cast<uint8_t>(b * 51)};
        return p;
    }();
    return palette;
}

const std::array<PaletteColor, 20>& SystemColors() {
    static const std::array<PaletteColor, 20> colors = {{
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
    }};
    return colors;
}

namespace {

// Error diffusion over the three channels. Errors are kept as whole numbers scaled by the kernel's divisor,
// so the result depends on no floating-point order. A pixel's value is its own plus the rounded share of
// the errors it received (not clamped, as published); the error it passes on is that value minus the
// colour chosen for it.
struct Tap {
    int dx, dy, weight;
};

template <typename Choose>
void Diffuse(const Bitmap& src, std::span<const Tap> taps, int divisor, int rows_ahead, Choose&& choose) {
    const int w = src.Width;
    const int margin = 2;
    const size_t stride = static_cast<size_t>(w + 2 * margin) * 3;
    // Ring of error rows: the current one and the rows the kernel reaches below it.
    std::vector<std::vector<int64_t>> err(static_cast<size_t>(rows_ahead + 1), std::vector<int64_t>(stride, 0));
    for (int y = 0; y < src.Height; ++y) {
        std::vector<int64_t>& cur = err[static_cast<size_t>(y % (rows_ahead + 1))];
        const Bgr* in = src.Pixels[static_cast<size_t>(y)];
        for (int x = 0; x < w; ++x) {
            int64_t* e = &cur[static_cast<size_t>(x + margin) * 3];
            int v[3] = {in[x].b + static_cast<int>(Round(static_cast<double>(e[0]) / divisor)),
                        in[x].g + static_cast<int>(Round(static_cast<double>(e[1]) / divisor)),
                        in[x].r + static_cast<int>(Round(static_cast<double>(e[2]) / divisor))};
            int chosen[3];
            choose(x, y, v, chosen);
            for (const Tap& t : taps) {
                const int tx = x + t.dx;
                if (tx < 0 || tx >= w || y + t.dy >= src.Height) continue;
                int64_t* d = &err[static_cast<size_t>((y + t.dy) % (rows_ahead + 1))][static_cast<size_t>(tx + margin) * 3];
                for (int c = 0; c < 3; ++c) d[c] += static_cast<int64_t>(v[c] - chosen[c]) * t.weight;
            }
        }
        std::fill(cur.begin(), cur.end(), 0);
    }
}

constexpr Tap kFloydSteinberg[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
constexpr Tap kStucki[] = {{1, 0, 8},  {2, 0, 4},  {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4},
                           {2, 1, 2},  {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4},  {1, 2, 2}, {2, 2, 1}};

// Black or white, whichever is nearer in RGB: the sum of the channels against 382.5.
bool NearerWhite(const int v[3]) { return 2 * (v[0] + v[1] + v[2]) > 765; }

}  // namespace

IndexedImage DitherWebPalette(const Bitmap& src) {
    if (src.empty()) throw Error("Cannot reduce the colours of an empty picture.");
    IndexedImage out;
    out.width = src.Width;
    out.height = src.Height;
    out.palette.assign(WebPalette().begin(), WebPalette().end());
    out.indexes.resize(static_cast<size_t>(src.Width) * src.Height);
    Diffuse(src, kFloydSteinberg, 16, 1, [&](int x, int y, const int v[3], int chosen[3]) {
        int level[3];
        for (int c = 0; c < 3; ++c) {
            // The nearest of the six levels 0, 51, …, 255 (the cube's nearest colour is nearest per channel).
            level[c] = static_cast<int>(std::clamp<int64_t>(Round(v[c] / 51.0), 0, 5));
            chosen[c] = level[c] * 51;
        }
        out.indexes[static_cast<size_t>(y) * src.Width + x] = static_cast<uint8_t>(level[2] * 36 + level[1] * 6 + level[0]);
    });
    return out;
}

void ReduceBlackWhiteNearest(Bitmap& pic) {
    for (int y = 0; y < pic.Height; ++y) {
        Bgr* row = pic.Pixels[static_cast<size_t>(y)];
        for (int x = 0; x < pic.Width; ++x) {
            const int v[3] = {row[x].b, row[x].g, row[x].r};
            const uint8_t o = NearerWhite(v) ? 255 : 0;
            row[x] = {o, o, o};
        }
    }
}

void ReduceBlackWhiteStucki(Bitmap& pic) {
    if (pic.empty()) return;
    // The choice for a pixel only depends on pixels before it, so the picture can be overwritten as we go:
    // Diffuse reads a pixel once, before its choice is stored.
    Diffuse(pic, kStucki, 42, 2, [&](int x, int y, const int v[3], int chosen[3]) {
        const int o = NearerWhite(v) ? 255 : 0;
        chosen[0] = chosen[1] = chosen[2] = o;
        pic.Pixels[static_cast<size_t>(y)][x] = {static_cast<uint8_t>(o), static_cast<uint8_t>(o), static_cast<uint8_t>(o)};
    });
}

// Used by the writers that put an exact colour into a palette (transparency).
uint8_t NearestPaletteIndex(const std::vector<PaletteColor>& palette, Bgr c, int exclude) {
    return NearestIndex(palette, c, exclude);
}

}  // namespace lumetra::codecs
