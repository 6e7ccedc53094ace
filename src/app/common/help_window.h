#pragma once
// Help: the built-in guide, one page per topic, shown in the program so it works offline and without a
// browser. Topics that have a page on the product's web site offer it as an extra.

#include <QDialog>

class QListWidget;
class QPushButton;
class QTextBrowser;

namespace lumetra::app {

struct AppContext;

struct HelpTopic {
    const char* objectName;
    const char* caption;  // translated through HelpWindow::tr
    const char* page;     // the guide's page, a resource under :/guide/
    const char* webPath;  // on the product's web site; nullptr when there is none
};

// The topics in their order; the first is the one F1 opens.
extern const HelpTopic kHelpTopics[12];

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    // `topic` names the page shown first (a `page` of kHelpTopics without ".md"); an unknown one shows the
    // first.
    HelpWindow(const AppContext& context, QWidget* owner = nullptr, const QString& topic = {});

    // The guide page of a topic, as Markdown; empty when the program was built without it.
    static QString GuidePage(const HelpTopic& topic);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTopic(int index);
    // Screenshots wider than the page are shown at the page's width (never enlarged).
    void fitPicturesToPage();

    const AppContext& context_;
    QListWidget* topics_ = nullptr;
    QTextBrowser* page_ = nullptr;
    QPushButton* web_ = nullptr;
};

}  // namespace lumetra::app
