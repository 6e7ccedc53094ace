/*
 * Builds the whole dialog in the constructor: the program icon beside a column of name, version,
 * engine version and web link, then a short description and a Close button. Stretches above and
 * below that head row push it to the vertical middle. Nothing is updated after construction; the
 * web address is taken once from the context.
 */
#include "app/program/about_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/app_context.h"
#include "app/common/app_icon.h"
#include "core/platform/update_check.h"
#include "core/version.h"

namespace lumetra::app {

AboutWindow::AboutWindow(const AppContext& context, QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(tr("About"));
    resize(500, 350);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(96, 96));
    head->addWidget(icon);
    head->addSpacing(16);
    auto* text = new QVBoxLayout;
    auto* name = new QLabel(tr("Lumetra Studio"), this);
    name->setObjectName(QStringLiteral("productNameLabel"));
    QFont big = name->font();
    // Scales the label's own point size rather than setting one, so it follows the desktop's font;
    // a 10 pt default becomes 18 pt.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    name->setFont(big);
    text->addWidget(name);
    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(new QLabel(tr("Version"), this));
    // Built from the view's data and length, so exactly that many characters are read and no
    // terminating null is needed.
    auto* version = new QLabel(QString::fromLatin1(platform::kProgramVersion.data(), int(platform::kProgramVersion.size())), this);
    version->setObjectName(QStringLiteral("versionLabel"));
    // The accessible name is the version text itself, so a screen reader announces the number.
    version->setAccessibleName(version->text());
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    version->setStyleSheet(QStringLiteral("color: rgb(91, 185, 230);"));
    versionRow->addWidget(version);
    versionRow->addStretch(1);
    text->addLayout(versionRow);
    // This overload reads up to the terminating null.
    auto* build = new QLabel(tr("Engine %1").arg(QString::fromLatin1(lumetra::kVersion)), this);
    build->setObjectName(QStringLiteral("engineVersionLabel"));
    build->setForegroundRole(QPalette::PlaceholderText);
    text->addWidget(build);
    const QUrl site = context.webSite();
    // The address is HTML-escaped both in the href and in the shown text, so characters such as &
    // or quotes cannot break the rich-text markup.
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(site.toString().toHtmlEscaped(), site.toString().toHtmlEscaped()), this);
    link->setObjectName(QStringLiteral("siteLink"));
    link->setAccessibleName(site.toString());
    link->setTextFormat(Qt::RichText);
    // The keyboard flag lets Tab reach the link and Enter follow it.
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setCursor(Qt::PointingHandCursor);
    // The link's href is ignored; the captured address is opened directly.
    connect(link, &QLabel::linkActivated, this, [this, site] { OpenWebAddress(site, this); });
    text->addWidget(link);
    head->addLayout(text, 1);
    layout->addLayout(head);
    layout->addStretch(1);
    auto* copyright = new QLabel(tr("Puts watermarks on photographs in batch.\nFree software under the GNU GPL, version 3 or later."), this);
    copyright->setWordWrap(true);
    layout->addWidget(copyright);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    // As the default button, Enter closes the window.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(close);
    layout->addLayout(row);
}

}  // namespace lumetra::app
