#pragma once
// The help centre: nine topics, each opening its page of the product's web site in the browser.

#include <QDialog>

namespace lumetra::app {

struct AppContext;

struct HelpTopic {
    const char* objectName;
    const char* caption;  // translated through HelpWindow::tr
    const char* path;     // on the product's web site
};

// The nine topics in their order (five on the first row, four on the second).
extern const HelpTopic kHelpTopics[9];

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    HelpWindow(const AppContext& context, QWidget* owner = nullptr);
};

}  // namespace lumetra::app
