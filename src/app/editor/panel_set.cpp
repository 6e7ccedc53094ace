#include "app/editor/panel_set.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "app/editor/rename_panel.h"
#include "app/editor/crop_panel.h"
#include "app/editor/frame_panel.h"
#include "app/editor/image_panel.h"
#include "app/editor/resize_panel.h"
#include "app/editor/text_panel.h"
#include "app/common/app_context.h"

namespace lumetra::app {

UnbuiltPanel::UnbuiltPanel(layers::LayerKind kind, const QString& title, QWidget* parent)
    : LayerPanel(parent), kind_(kind) {
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("The %1 panel is not part of this build yet.").arg(title), this);
    label->setObjectName(QStringLiteral("unbuiltPanelLabel"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

PanelSet MakePanelSet(AppContext& context, const batch::PhotoList& photos, QWidget* parent) {
    PanelSet set;
    set.panels[layers::kTextLayer] = new TextPanel({}, context.settings.DisplayTextSize(), parent);
    set.panels[layers::kImageLayer] = new ImagePanel(context, parent);
    set.panels[layers::kFrameLayer] = new FramePanel(context, parent);
    auto* crop = new CropPanel(parent);
    set.panels[layers::kCropLayer] = crop;
    auto* resize = new ResizePanel(parent);
    set.panels[layers::kResizeLayer] = resize;
    auto* rename = new RenamePanel(photos, parent);
    set.panels[layers::kNameLayer] = rename;
    // The names are read by position k, so their order must match the layer-kind slots filled
    // above; the loop also calls setObjectName on every slot, so all six must have been filled
    // first.
    const char* names[] = {"textPanel", "imagePanel",  "framePanel",
                           "cropPanel", "resizePanel", "renamePanel"};
    for (size_t k = 0; k < set.panels.size(); ++k)
        set.panels[k]->setObjectName(QString::fromLatin1(names[k]));

    // CropControls::Of captures the raw crop pointer, so set.crop is usable only while that panel
    // lives.
    set.crop = CropControls::Of(crop);
    // The panels may be replaced after this (tests do), so the hooks hold guarded pointers.
    QPointer<CropPanel> crop_guard(crop);
    // The guard is captured by value, so once the crop panel is deleted the hook does nothing
    // instead of reaching it.
    set.showComposed = [crop_guard](const QImage& composed) {
        if (crop_guard) crop_guard->showComposed(composed);
    };
    QPointer<RenamePanel> rename_guard(rename);
    set.photoListChanged = [rename_guard] {
        if (rename_guard) rename_guard->refreshList();
    };
    return set;
}

}  // namespace lumetra::app
