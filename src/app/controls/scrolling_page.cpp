/*
 * Builds a panel's scrolling layout. ScrollingPage fills the panel with a vertical scroll area
 * holding the page, and puts a hidden footer row under it. The footer is named panelFooter so that
 * PinBelowPage can find it, add buttons to it and show it.
 */
#include "app/controls/scrolling_page.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace lumetra::app {

namespace {

// Scrolls up and down only, and asks for the page's width plus room for its scroll bar.
class PanelScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The width comes from the page plus the scroll bar and frame, so the bar never covers the
    // controls; the height is the scroll area's own, so the page can scroll.
    QSize minimumSizeHint() const override { return withBar(widget()->minimumSizeHint(), QScrollArea::minimumSizeHint()); }
    QSize sizeHint() const override { return withBar(widget()->sizeHint(), QScrollArea::sizeHint()); }

private:
    QSize withBar(QSize page, QSize own) const {
        return {page.width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(), own.height()};
    }
};

}  // namespace

QWidget* ScrollingPage(QWidget* panel) {
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new PanelScrollArea(panel);
    scroll->setObjectName(QStringLiteral("panelScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the area's width; with horizontal scrolling off, only its height can exceed
    // the view.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("panelPage"));
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);
    auto* footer = new QWidget(panel);
    footer->setObjectName(QStringLiteral("panelFooter"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(6, 4, 6, 4);
    // The stretch comes first, which pushes every pinned button to the right.
    row->addStretch(1);
    footer->hide();  // until a button is pinned
    outer->addWidget(footer);
    return page;
}

void PinBelowPage(QWidget* panel, QWidget* button) {
    // Only a direct child of the panel named panelFooter counts; a panel not set up by
    // ScrollingPage gets nothing pinned.
    auto* footer = panel->findChild<QWidget*>(QStringLiteral("panelFooter"), Qt::FindDirectChildrenOnly);
    if (!footer) return;
    button->setParent(footer);
    footer->layout()->addWidget(button);
    footer->show();
}

}  // namespace lumetra::app
