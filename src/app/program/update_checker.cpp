/*
 * Runs one update check at a time on a private one-thread pool and answers on the owner's thread
 * through a future watcher. start notes whether the check is automatic, builds the request options
 * from the settings and hands the work to the pool. When the watcher finishes, done undoes the
 * busy cursor of a manual check, then opens the new-version window or a message chosen by
 * MessageFor, and emits finished last. runningChanged(true) and runningChanged(false) bracket each
 * check, so a caller can disable its button meanwhile.
 */
#include "app/program/update_checker.h"

#include <QApplication>
#include <QtConcurrent/QtConcurrentRun>

#include "app/common/app_context.h"
#include "app/common/message_window.h"
#include "app/program/new_version_window.h"
#include "app/common/window_placement.h"
#include "core/platform/data_dir.h"

namespace lumetra::app {

UpdateChecker::UpdateChecker(AppContext& context, QWidget* owner) : QObject(owner), context_(context), owner_(owner) {
    // One thread, so the pool never runs two checks side by side.
    pool_.setMaxThreadCount(1);
    connect(&watcher_, &QFutureWatcherBase::finished, this, &UpdateChecker::done);
}

UpdateChecker::~UpdateChecker() {
    // A check still waiting on the server ends within its time limit; its answer is dropped.
    watcher_.disconnect(this);
    // Blocking here keeps the worker from outliving the pool it runs on.
    pool_.waitForDone();
}

bool UpdateChecker::start(bool automatic) {
    // Refusing while a check runs keeps automatic_ tied to the check in flight, which done reads
    // later.
    if (watcher_.isRunning()) return false;
    automatic_ = automatic;
    platform::UpdateCheckOptions options;
    options.address = context_.settings.UpdateAddress();
    options.http.agent = "lumetra-studio";
    // Short limits: a server that never answers must not keep the program alive after its window closed.
    options.http.connect_timeout_s = 10;
    options.http.timeout_s = 20;
    // Only a manual check sets the busy cursor; done restores it under the same automatic_ test,
    // so each override is undone once.
    if (!automatic) QApplication::setOverrideCursor(Qt::BusyCursor);
    // The lambda holds automatic and options by value, so the worker touches neither this nor
    // context_; only the returned result comes back, through the watcher.
    watcher_.setFuture(QtConcurrent::run(&pool_, [automatic, options] { return platform::CheckNew(automatic, options); }));
    emit runningChanged(true);
    return true;
}

bool UpdateChecker::startDailyCheck() {
    // False when the settings and today's date say the daily check is not due; start can still
    // return false when a check is already running.
    if (!platform::DailyUpdateCheckDue(context_.settings, platform::TodayIsoDate())) return false;
    return start(true);
}

// Empty for every outcome of an automatic check. A manual check is also silent for kNewVersion,
// which done answers with its own window, and for kNoDownloadMarker.
QString UpdateChecker::MessageFor(platform::UpdateOutcome outcome, bool automatic) {
    if (automatic) return {};
    switch (outcome) {
        case platform::UpdateOutcome::kNoConnection:
            return tr("Cannot check for updates. Please check your network connection.");
        case platform::UpdateOutcome::kUpToDate:
            return tr("You have the latest version.") + QLatin1Char('\r') + tr("No update is available.");
        case platform::UpdateOutcome::kUnreadable:
            return tr("The update server is unavailable. Please try again later.");
        case platform::UpdateOutcome::kNoDownloadMarker:
        case platform::UpdateOutcome::kNewVersion:
            return {};
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

void UpdateChecker::done() {
    if (!automatic_) QApplication::restoreOverrideCursor();
    // Copied before runningChanged(false), so a slot that starts a new check at that signal cannot
    // replace the future first.
    const platform::UpdateCheckResult result = watcher_.result();
    emit runningChanged(false);
    if (result.outcome == platform::UpdateOutcome::kNewVersion) {
        // The QPointer turns null once WA_DeleteOnClose has deleted a closed window, so a window
        // still open is reused and only gets new notes and address.
        if (!new_version_) {
            new_version_ = new NewVersionWindow(owner_);
            new_version_->setAttribute(Qt::WA_DeleteOnClose);
        }
        new_version_->setNotes(QString::fromStdString(result.notes));
        new_version_->setDownloadAddress(context_.downloadAddress());
        CentreOn(new_version_, owner_);
        new_version_->open();
        new_version_->raise();
    } else if (const QString text = MessageFor(result.outcome, automatic_); !text.isEmpty()) {
        OpenMessage(owner_, text, MessageButtons::kOkOnly);
    }
    // Emitted after any window or message has been opened.
    emit finished(result.outcome);
}

}  // namespace lumetra::app
