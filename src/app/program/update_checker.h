#pragma once
// Runs the update check on a worker thread and answers on the user-interface thread: the manual check
// ("Check for updates") reports every outcome, the daily automatic one speaks only about a new version.

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include "core/platform/update_check.h"

class QWidget;

namespace lumetra::app {

struct AppContext;
class NewVersionWindow;

class UpdateChecker : public QObject {
    Q_OBJECT
public:
    UpdateChecker(AppContext& context, QWidget* owner);
    ~UpdateChecker() override;

    // Starts a check unless one is running (false then).
    bool start(bool automatic);
    bool running() const { return watcher_.isRunning(); }

    // Runs the daily check when today is its day (the once-a-day rule of Setup.ini); true when started.
    bool startDailyCheck();

    // The text a manual check shows for an outcome; empty where it stays silent.
    static QString MessageFor(platform::UpdateOutcome outcome, bool automatic);

signals:
    void runningChanged(bool running);
    void finished(platform::UpdateOutcome outcome);

private:
    void done();

    AppContext& context_;
    QWidget* owner_;
    bool automatic_ = false;
    QThreadPool pool_;
    QFutureWatcher<platform::UpdateCheckResult> watcher_;
    QPointer<NewVersionWindow> new_version_;
};

}  // namespace lumetra::app
