/*
 * Runs each compose request on a one-thread pool and hands the result back through the composed
 * signal. request starts a run at once when idle; otherwise it parks the request in waiting_,
 * replacing any request already parked there. finished clears running_, starts the parked request
 * if there is one, then emits. The Engine is shared with every run and keeps the loaded photo,
 * fonts and caches between runs, so a photo is decoded again only when it changes or a reload is
 * asked for.
 */
#include "app/editor/preview_composer.h"

#include <QElapsedTimer>
#include <QtConcurrent>

#include "app/common/qt_interop.h"
#include "core/render/renderer.h"
#include "core/text/font_library.h"

namespace lumetra::app {

namespace {

// The pending layers of one request, handed to the renderer as the panels' previews.
class RequestPreviews : public render::PanelPreviews {
public:
    // Holds a reference, so it must not outlive the request; Run builds it on its own stack from
    // its by-value request, which lives until Compose returns.
    explicit RequestPreviews(const ComposeRequest& r) : r_(r) {}
    std::unique_ptr<layers::Layer> PendingLayer(layers::LayerKind kind) override {
        auto it = r_.pending.find(kind);
        // Each call returns a fresh clone, so the renderer may own and change it while the request
        // keeps its shared copy; an absent kind or a null entry gives nullptr.
        return it == r_.pending.end() || !it->second ? nullptr : it->second->Clone();
    }
    void ShowCropFrame(const Bitmap&) override {}
    bool CropPreviewOn() const override { return r_.cropPreview; }

private:
    const ComposeRequest& r_;
};

}  // namespace

struct PreviewComposer::Engine {
    text::FontLibrary fonts;
    render::ComposeCaches caches;
    render::Source source;
    std::filesystem::path loaded;
    int photoWidth = 0;
    int photoHeight = 0;

    ComposeResult Run(ComposeRequest r) {
        ComposeResult out;
        out.stackRevision = r.stackRevision;
        out.pointerDown = r.pointerDown;
        // loaded is cleared before loading, and source is emptied on failure, so the request after
        // a failed load loads again whatever path it names.
        if (r.reloadPhoto || r.photo != loaded || source.empty()) {
            loaded.clear();
            render::LoadOptions load;
            load.reduce_large_previews = r.reducePreview;
            render::LoadResult result = render::LoadPhoto(r.photo, load);
            if (!result.ok || result.source.empty()) {
                out.loadFailed = true;
                out.loadError = QString::fromStdString(result.error);
                source = {};
                return out;
            }
            source = std::move(result.source);
            loaded = r.photo;
            // Full size is worked back from the preview: a preview 1600 pixels wide at
            // preview_scale_x 0.25 gives 6400.
            photoWidth = int(std::lround(source.picture.Width / source.preview_scale_x));
            photoHeight = int(std::lround(source.picture.Height / source.preview_scale_y));
        }
        QElapsedTimer clock;
        clock.start();
        RequestPreviews previews(r);
        render::ComposeOptions options;
        options.context.fonts = &fonts;
        options.context.photo = &r.facts;
        options.context.PointerDown = r.pointerDown;
        options.previews = &previews;
        options.caches = &caches;
        render::Composition composed = render::Compose(r.stack, source, options);
        out.measurements = std::move(composed.measurements);
        out.pendingMeasurements = std::move(composed.pending_measurements);
        // drawn is filled in stack order, like measurements, and KeepMeasurements pairs the two by
        // index.
        for (const auto& layer : r.stack) out.drawn.push_back(layer->Visible);
        out.previewScaleX = source.preview_scale_x;
        out.previewScaleY = source.preview_scale_y;
        out.photoWidth = photoWidth;
        out.photoHeight = photoHeight;
        out.image = ToQImage(std::move(composed.image));
        // Nanoseconds over 1e6: 2,500,000 ns gives 2.5.
        out.milliseconds = clock.nsecsElapsed() / 1e6;
        return out;
    }
};

PreviewComposer::PreviewComposer(QObject* parent) : QObject(parent), engine_(std::make_shared<Engine>()) {
    qRegisterMetaType<ComposeResult>();
    // One thread, so the Engine, which has no locking of its own, is only ever used from that
    // thread.
    pool_.setMaxThreadCount(1);
    // A thread that stays: the fonts and decoders it warms up are used again at the next request.
    pool_.setExpiryTimeout(-1);
    connect(&watcher_, &QFutureWatcher<ComposeResult>::finished, this, &PreviewComposer::finished);
}

PreviewComposer::~PreviewComposer() {
    // Disconnected first so finished cannot run while the object is being torn down; waitForDone
    // then blocks until a running composition, which uses the Engine and the pool, returns.
    watcher_.disconnect();
    pool_.waitForDone();
}

void PreviewComposer::request(ComposeRequest request) {
    // Only the newest waiting request is kept; a request parked earlier is dropped without ever
    // being composed.
    if (running_) {
        waiting_ = std::move(request);
        return;
    }
    start(std::move(request));
}

void PreviewComposer::start(ComposeRequest request) {
    running_ = true;
    // The Engine and the request go into the task by shared pointer, so the Engine stays alive for
    // the task and the request is moved only once, into Run.
    auto engine = engine_;
    auto shared = std::make_shared<ComposeRequest>(std::move(request));
    watcher_.setFuture(QtConcurrent::run(&pool_, [engine, shared] {
        try {
            return engine->Run(std::move(*shared));
        } catch (const std::exception& e) {
            // A layer that cannot draw (a face that cannot be opened, say) leaves the preview as it was.
            ComposeResult failed;
            // Moving *shared into Run leaves its integer stackRevision as it was, so the failed
            // result still names the revision it came from.
            failed.stackRevision = shared->stackRevision;
            failed.error = QString::fromUtf8(e.what());
            return failed;
        }
    }));
}

void PreviewComposer::finished() {
    // The waiting request starts before the result is emitted, so a slot that calls request sees
    // running_ true and its request waits.
    running_ = false;
    ComposeResult result = watcher_.result();
    if (waiting_) {
        ComposeRequest next = std::move(*waiting_);
        waiting_.reset();
        start(std::move(next));
    }
    emit composed(result);
}

void PreviewComposer::KeepMeasurements(layers::LayerList& stack, uint64_t revision, const ComposeResult& r) {
    // Nothing is kept when the stack moved on since, the run failed (null image), or the counts
    // differ, so every index below is valid for both.
    if (r.stackRevision != revision || r.image.isNull() || r.measurements.size() != stack.Count()) return;
    for (size_t i = 0; i < stack.Count(); ++i) {
        if (stack[i].follows_preview_scale) stack[i].RememberPreviewScale(r.previewScaleX);
        // Measurements are taken only from layers that were visible in that composition.
        if (r.drawn[i]) stack[i].KeepMeasurements(r.measurements[i]);
    }
}

}  // namespace lumetra::app
