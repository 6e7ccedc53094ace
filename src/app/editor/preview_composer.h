#pragma once
// Composes the editor's preview on a worker thread, so the window never waits for a large photo. Each request
// carries its own copy of the stack and of the panels' pending layers; the renderer (and its source picture)
// stays with the worker. One composition runs at a time and the newest request waits behind it: a request
// made while another is waiting replaces that one.

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QThreadPool>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/layers/layer_list.h"
#include "core/layers/photo_facts.h"

namespace lumetra::app {

struct ComposeRequest {
    uint64_t stackRevision = 0;   // which state of the stack this copy is
    std::filesystem::path photo;  // loaded when it differs from the worker's photo, or reloadPhoto
    bool reloadPhoto = false;
    bool reducePreview = true;  // the settings option that reduces large photos for the preview
    layers::PhotoFacts facts;
    layers::LayerList stack;                                               // a copy of the live stack
    std::map<layers::LayerKind, std::shared_ptr<layers::Layer>> pending;  // the panels' pending layers
    bool cropPreview = false;
    bool pointerDown = false;  // a drag is going on: layers take their quick path
};

struct ComposeResult {
    uint64_t stackRevision = 0;
    bool pointerDown = false;
    QImage image;  // the composed preview (empty when no photo could be loaded)
    bool loadFailed = false;
    QString loadError;
    QString error;  // the composition failed (the image is then empty)
    double previewScaleX = 1.0;
    double previewScaleY = 1.0;
    int photoWidth = 0;  // full size, upright
    int photoHeight = 0;
    std::vector<layers::LayerMeasurements> measurements;  // by stack index
    std::vector<bool> drawn;                              // the layer was visible in this composition
    std::map<layers::LayerKind, layers::LayerMeasurements> pendingMeasurements;
    double milliseconds = 0;  // time spent composing (loading excluded)
};

class PreviewComposer : public QObject {
    Q_OBJECT
public:
    explicit PreviewComposer(QObject* parent = nullptr);
    ~PreviewComposer() override;

    void request(ComposeRequest request);
    bool busy() const { return running_; }

    // What the last composition of `stack`'s revision measured goes back into the live stack (the sizes the
    // design file keeps, and the preview scale for layers the user made or edited here). Does nothing when
    // the result was composed from another revision.
    static void KeepMeasurements(layers::LayerList& stack, uint64_t revision, const ComposeResult& result);

signals:
    void composed(const lumetra::app::ComposeResult& result);

private:
    void start(ComposeRequest request);
    void finished();

    struct Engine;
    std::shared_ptr<Engine> engine_;
    QThreadPool pool_;
    QFutureWatcher<ComposeResult> watcher_;
    bool running_ = false;
    std::optional<ComposeRequest> waiting_;
};

}  // namespace lumetra::app

Q_DECLARE_METATYPE(lumetra::app::ComposeResult)
