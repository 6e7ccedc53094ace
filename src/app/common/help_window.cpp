/*
 * Shows the built-in guide: a topic list on the left and, on the right, a text browser that
 * renders each topic's Markdown page from the :/guide resources. kHelpTopics drives both the list
 * rows and the optional web path, and a row's index is its index into that table. Choosing a row
 * loads its page through showTopic. Topic changes and resizes both call fitPicturesToPage, which
 * shrinks pictures to the visible width. Clicked links and the web button go through
 * OpenWebAddress.
 */
#include "app/common/help_window.h"

#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QVBoxLayout>
#include <iterator>
#include <vector>

#include "app/common/app_context.h"

namespace lumetra::app {

// Each entry holds an object name, a caption, the guide page file among the resources, and a path
// under the web site, or nullptr when the topic has no web page. QT_TRANSLATE_NOOP only marks the
// captions; they are translated where used, with tr().
const HelpTopic kHelpTopics[12] = {
    {"gettingStartedHelpTopic", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Getting started"), "getting-started.md", nullptr},
    {"photoListHelpTopic", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "The photo list"), "photo-list.md", nullptr},
    {"textWatermarkHelpTopic", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Text watermarks"), "text-watermark.md",
     "/text-watermark.html"},
    {"imageWatermarkHelpTopic", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Logos"), "image-watermark.md",
     "/image-watermark.html"},
    {"frameHelpTopic", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Frames"), "frame.md", "/tutorial/tutorial-frame.html"},
    {"cropHelpTopic", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Cropping"), "crop.md",
     "/how-to-crop-pictures-in-a-better-way.html"},
    {"resizeHelpTopic", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Resizing"), "resize.md", "/resource/photo-resize.html"},
    {"renameHelpTopic", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Renaming"), "rename.md",
     "/how-to-rename-photos-in-batch-for-better-organization.html"},
    {"layerHelpTopic", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Layers"), "layers.md", "/layer.html"},
    {"batchHelpTopic", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Running the batch"), "batch.md", nullptr},
    {"formatsHelpTopic", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Formats"), "formats.md",
     "/tutorial/tutorial-formats.html"},
    {"contactHelpTopic", QT_TRANSLATE_NOOP("lumetra::app::HelpWindow", "Contact and updates"), "contact.md", "/contact.html"},
};

QString HelpWindow::GuidePage(const HelpTopic& topic) {
    QFile file(QStringLiteral(":/guide/") + QString::fromLatin1(topic.page));
    // A missing resource yields an empty string, which showTopic reports as a missing page.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

HelpWindow::HelpWindow(const AppContext& context, QWidget* owner, const QString& topic)
    : QDialog(owner), context_(context) {
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(tr("Help"));
    resize(860, 560);
    auto* layout = new QVBoxLayout(this);
    auto* split = new QHBoxLayout;
    topics_ = new QListWidget(this);
    topics_->setObjectName(QStringLiteral("helpTopicList"));
    topics_->setAccessibleName(tr("Topics"));
    topics_->setSpacing(3);
    int first = 0;
    for (int i = 0; i < int(std::size(kHelpTopics)); ++i) {
        const HelpTopic& t = kHelpTopics[i];
        auto* item = new QListWidgetItem(tr(t.caption), topics_);
        item->setData(Qt::AccessibleTextRole, tr(t.caption));
        // The topic argument is matched against the page file name without its three-character
        // ".md" ending, so "crop" selects Cropping. An unknown or empty topic leaves row 0.
        if (topic == QString::fromLatin1(t.page).chopped(3)) first = i;
    }
    // The list is made as wide as its widest caption plus both frame edges and a small margin, so
    // the captions fit.
    topics_->setFixedWidth(topics_->sizeHintForColumn(0) + 2 * topics_->frameWidth() + 24);
    split->addWidget(topics_);
    page_ = new QTextBrowser(this);
    page_->setObjectName(QStringLiteral("helpPage"));
    page_->setAccessibleName(tr("Guide page"));
    page_->setOpenLinks(false);  // links to the web go through the desktop's opener, with a message on failure
    page_->setSearchPaths({QStringLiteral(":/guide")});
    page_->document()->setDocumentMargin(16);
    connect(page_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { OpenWebAddress(url, this); });
    split->addWidget(page_, 1);
    layout->addLayout(split, 1);

    auto* buttons = new QHBoxLayout;
    web_ = new QPushButton(tr("Open this topic on the web"), this);
    web_->setObjectName(QStringLiteral("helpWebButton"));
    connect(web_, &QPushButton::clicked, this, [this] {
        // The current row is the table index. A topic without a web path does nothing here, and
        // showTopic also disables the button for it.
        const HelpTopic& t = kHelpTopics[topics_->currentRow()];
        if (t.webPath) OpenWebAddress(context_.webPage(QString::fromLatin1(t.webPath)), this);
    });
    buttons->addWidget(web_);
    buttons->addStretch(1);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Connected before setCurrentRow, so the initial selection loads its page through showTopic.
    connect(topics_, &QListWidget::currentRowChanged, this, &HelpWindow::showTopic);
    topics_->setCurrentRow(first);
    topics_->setFocus();
}

void HelpWindow::showTopic(int index) {
    // Guards against -1, which QListWidget reports when no row is current, and against any row
    // past the table.
    if (index < 0 || index >= int(std::size(kHelpTopics))) return;
    const HelpTopic& t = kHelpTopics[index];
    const QString text = GuidePage(t);
    if (text.isEmpty())
        page_->setPlainText(tr("This page of the guide is missing from this installation."));
    else
        page_->setMarkdown(text);
    // Pictures are refitted after every page load, because setMarkdown rebuilds the document with
    // the pictures' own formats.
    fitPicturesToPage();
    web_->setEnabled(t.webPath != nullptr);
    // The tooltip shows the full web address the button would open.
    web_->setToolTip(t.webPath ? context_.webPage(QString::fromLatin1(t.webPath)).toString() : QString());
}

void HelpWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    fitPicturesToPage();
}

void HelpWindow::fitPicturesToPage() {
    QTextDocument* document = page_->document();
    // The width left for a picture is the viewport less the document margin on both sides and the
    // scroll bar's width, for example 600 - 2*16 - 15 = 553. Before layout this can be zero or
    // less, and then nothing is resized.
    const qreal room = page_->viewport()->width() - 2 * document->documentMargin() - page_->verticalScrollBar()->width();
    if (room <= 0) return;
    // The pictures are found first and sized after: a new format splits the fragments being walked.
    struct Picture {
        int position;
        QTextImageFormat format;
    };
    std::vector<Picture> pictures;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextImageFormat format = it.fragment().charFormat().toImageFormat();
            if (format.isValid()) pictures.push_back({it.fragment().position(), format});
        }
    }
    for (Picture& p : pictures) {
        // The picture's bytes come through the browser's own resource lookup, with the :/guide
        // search path, so its natural size is known.
        const QImage picture = QImage::fromData(
            page_->loadResource(QTextDocument::ImageResource, QUrl(p.format.name())).toByteArray());
        if (picture.isNull()) continue;
        // Pictures shrink to the room but are never enlarged. With 553 room, a 1200x800 picture
        // becomes 553 wide and 800*553/1200, about 368.7, high, while a 400-wide picture stays
        // 400.
        const qreal width = std::min<qreal>(picture.width(), room);
        // Skips a picture already at that width, so repeated resizes do not rewrite the document.
        if (p.format.width() == width) continue;
        p.format.setWidth(width);
        p.format.setHeight(picture.height() * width / picture.width());
        QTextCursor cursor(document);
        cursor.setPosition(p.position);
        cursor.setPosition(p.position + 1, QTextCursor::KeepAnchor);  // a picture is one character
        // Applying the format to the one-character selection changes that picture's size in place.
        cursor.setCharFormat(p.format);
    }
}

}  // namespace lumetra::app
