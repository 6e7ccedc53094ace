/*
 * Replaces the accessible interface Qt builds for the application object with one whose children
 * are Qt's own entries followed by the popup menus now visible. Qt asks the installed factory for
 * each object's interface. The factory answers only for the application itself and returns nullptr
 * for everything else. The subclass appends the menus after the children Qt already reports, and
 * it rebuilds the menu list on every query so it follows menus as they open and close.
 */
#include "app/startup/popup_accessibility.h"

#include <QAccessible>
#include <QAccessibleApplication>
#include <QApplication>
#include <QMenu>

namespace lumetra::app {

namespace {

// The application's windows as Qt lists them, then the popup menus that are shown.
class ApplicationWithMenus : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(menus().size()); }

    // Menu children come after Qt's own: with 3 windows and 2 shown menus, childCount is 5 and
    // child(4) is the second menu. An index past the end gives nullptr.
    QAccessibleInterface* child(int index) const override {
        const int own = QAccessibleApplication::childCount();
        if (index < own) return QAccessibleApplication::child(index);
        const QList<QMenu*> shown = menus();
        index -= own;
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const int own = QAccessibleApplication::indexOfChild(child);
        if (own >= 0 || !child) return own;
        const int at = int(menus().indexOf(qobject_cast<QMenu*>(child->object())));
        return at < 0 ? -1 : QAccessibleApplication::childCount() + at;
    }

private:
    static QList<QMenu*> menus() {
        QList<QMenu*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible()) shown << menu;
        return shown;
    }
};

QAccessibleInterface* Factory(const QString& key, QObject* object) {
    if (object == qApp && key == QLatin1String("QApplication")) return new ApplicationWithMenus;
    return nullptr;
}

}  // namespace

void ListPopupMenusForScreenReaders() { QAccessible::installFactory(Factory); }

}  // namespace lumetra::app
