#pragma once
// The about window: the program's name and version (the one the update check compares) and the link to the
// product's web site.

#include <QDialog>

namespace lumetra::app {

struct AppContext;

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    AboutWindow(const AppContext& context, QWidget* owner = nullptr);
};

}  // namespace lumetra::app
