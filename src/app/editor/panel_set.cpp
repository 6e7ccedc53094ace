#include "app/editor/panel_set.h"

#include <QLabel>
#include <QVBoxLayout>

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

PanelSet MakePanelSet(AppContext& /*context*/, QWidget* parent) {
    PanelSet set;
    set.panels[layers::kTextLayer] = new UnbuiltPanel(layers::kTextLayer, UnbuiltPanel::tr("text"), parent);
    set.panels[layers::kImageLayer] =
        new UnbuiltPanel(layers::kImageLayer, UnbuiltPanel::tr("image"), parent);
    set.panels[layers::kFrameLayer] =
        new UnbuiltPanel(layers::kFrameLayer, UnbuiltPanel::tr("frame"), parent);
    set.panels[layers::kCropLayer] = new UnbuiltPanel(layers::kCropLayer, UnbuiltPanel::tr("crop"), parent);
    set.panels[layers::kResizeLayer] =
        new UnbuiltPanel(layers::kResizeLayer, UnbuiltPanel::tr("resize"), parent);
    set.panels[layers::kNameLayer] = new UnbuiltPanel(layers::kNameLayer, UnbuiltPanel::tr("rename"), parent);
    const char* names[] = {"textPanel", "imagePanel",  "framePanel",
                           "cropPanel", "resizePanel", "renamePanel"};
    for (size_t k = 0; k < set.panels.size(); ++k)
        set.panels[k]->setObjectName(QString::fromLatin1(names[k]));
    return set;
}

}  // namespace lumetra::app
