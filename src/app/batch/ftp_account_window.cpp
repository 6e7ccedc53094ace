/*
 * A dialog for entering an FTP account, checking it against the server, picking the remote upload
 * folder and saving the account. Verify builds a client through make_client_ and opens the session
 * in runStep. runStep runs each server step on a QtConcurrent worker and applies its result on the
 * GUI thread through a QFutureWatcher. goUp and enterFolder reuse the open session for further
 * steps. A generation counter, bumped by every new step, by cancelling and by closing, makes late
 * results get dropped. The client is held by shared_ptr, so a running step keeps it alive after
 * releaseSession lets it go.
 */
#include "app/batch/ftp_account_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "app/common/app_context.h"
#include "app/common/message_window.h"
#include "core/batch/ftp_upload.h"
#include "core/platform/credential_store.h"

namespace lumetra::app {

// Folders are shown in angle brackets, e.g. "photos" becomes "<photos>"; FolderItemName undoes
// this.
QString FolderItemText(const QString& name) { return QLatin1Char('<') + name + QLatin1Char('>'); }

QString FolderItemName(const QString& item) {
    // Strips the first and last character without checking that they are brackets. Text shorter
    // than two characters gives an empty name.
    return item.size() >= 2 ? item.mid(1, item.size() - 2) : QString();
}

void ShowTips(QWidget* owner, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Information, QObject::tr("Tips"), text, QMessageBox::Ok, owner);
    // Opened without blocking; the box deletes itself when it is closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("tipsMessage"));
    box->open();
}

namespace {

struct StepResult {
    bool ok = false;
    QString folder;
    QStringList items;
    QString error;
};

// Runs on the worker thread with the step's client. An index for which GetFTPDirName yields no
// value is left out.
QStringList ListFolders(batch::FtpClient& client) {
    QStringList items;
    const int n = client.GetFTPDirCount();
    for (int i = 0; i < n; ++i)
        if (auto name = client.GetFTPDirName(i)) items << FolderItemText(QString::fromStdString(*name));
    return items;
}

}  // namespace

FtpAccountWindow::FtpAccountWindow(AppContext& context, platform::CredentialStore& store, QWidget* parent)
    : QDialog(parent), context_(context), store_(store), make_client_([] { return batch::MakeFtpClient(); }) {
    setObjectName(QStringLiteral("ftpAccountWindow"));
    setWindowTitle(tr("FTP Account"));
    setModal(true);
    auto* layout = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    auto* form = new QFormLayout;
    host_ = new QLineEdit(this);
    host_->setObjectName(QStringLiteral("ftpHostEdit"));
    port_ = new QLineEdit(this);
    port_->setObjectName(QStringLiteral("ftpPortEdit"));
    // Typing is limited to integers from 1 to 65535.
    port_->setValidator(new QIntValidator(1, 65535, port_));
    user_ = new QLineEdit(this);
    user_->setObjectName(QStringLiteral("ftpUserEdit"));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("ftpPasswordEdit"));
    password_->setEchoMode(QLineEdit::Password);
    form->addRow(tr("Hostname or IP Address"), host_);
    form->addRow(tr("Port"), port_);
    form->addRow(tr("Username"), user_);
    form->addRow(tr("Password"), password_);
    host_->setAccessibleName(tr("Hostname or IP Address"));
    port_->setAccessibleName(tr("Port"));
    user_->setAccessibleName(tr("Username"));
    password_->setAccessibleName(tr("Password"));
    left->addLayout(form);
    tls_ = new QCheckBox(tr("Use FTPS (TLS)"), this);
    tls_->setObjectName(QStringLiteral("ftpTlsCheck"));
    left->addWidget(tls_);
    clear_text_warning_ = new QLabel(
        tr("Without TLS the password and the pictures cross the network unencrypted. Switch it off only for a "
           "server that offers nothing else."),
        this);
    clear_text_warning_->setObjectName(QStringLiteral("clearTextWarning"));
    clear_text_warning_->setWordWrap(true);
    QPalette warn = clear_text_warning_->palette();
    warn.setColor(QPalette::WindowText, QColor(0xC0, 0x30, 0x20));
    clear_text_warning_->setPalette(warn);
    left->addWidget(clear_text_warning_);
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("ftpNote"));
    memo->setReadOnly(true);
    memo->setAccessibleName(tr("Note"));
    memo->setPlainText(tr("Enter your FTP account, verify it, and choose the folder the photos are uploaded to. "
                          "Once the account is verified, it need not be verified again."));
    memo->setMinimumHeight(memo->fontMetrics().lineSpacing() * 6 + 12);
    left->addWidget(memo);
    verify_ = new QPushButton(tr("Verify FTP Account"), this);
    verify_->setObjectName(QStringLiteral("verifyButton"));
    left->addWidget(verify_);
    left->addStretch();
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* folder_row = new QHBoxLayout;
    folder_ = new QLineEdit(this);
    folder_->setObjectName(QStringLiteral("remoteFolderEdit"));
    folder_->setReadOnly(true);
    folder_->setAccessibleName(tr("Remote folder"));
    up_ = new QPushButton(tr("<--"), this);
    up_->setObjectName(QStringLiteral("parentFolderButton"));
    up_->setAccessibleName(tr("Parent folder"));
    up_->setToolTip(tr("Parent folder"));
    up_->setEnabled(false);
    folder_row->addWidget(folder_, 1);
    folder_row->addWidget(up_);
    right->addLayout(folder_row);
    folders_ = new QListWidget(this);
    folders_->setObjectName(QStringLiteral("remoteFolderList"));
    folders_->setAccessibleName(tr("Remote folders"));
    right->addWidget(folders_, 1);
    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(tr("OK"), this);
    ok_->setObjectName(QStringLiteral("okButton"));
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    right->addLayout(buttons);
    layout->addLayout(right, 1);

    const platform::FtpAccountFields fields = platform::ReadFtpAccountFields(context_.settings);
    host_->setText(QString::fromStdString(fields.host));
    // An empty stored port is shown as 21.
    port_->setText(QString::fromStdString(fields.port.empty() ? std::string("21") : fields.port));
    user_->setText(QString::fromStdString(fields.user));
    folder_->setText(QString::fromStdString(fields.dir));
    password_->setText(QString::fromStdString(platform::ReadFtpPassword(context_.settings, store_)));
    // A new account starts encrypted; a stored one keeps its choice.
    tls_->setChecked(fields.host.empty() ? true : fields.tls);
    clear_text_warning_->setVisible(!tls_->isChecked());

    connect(tls_, &QCheckBox::toggled, this, [this](bool on) { clear_text_warning_->setVisible(!on); });
    // One button serves both jobs: during an opening step it cancels, otherwise it verifies.
    connect(verify_, &QPushButton::clicked, this, [this] { busy_ ? cancelVerify() : verify(); });
    connect(up_, &QPushButton::clicked, this, &FtpAccountWindow::goUp);
    connect(folders_, &QListWidget::itemActivated, this, &FtpAccountWindow::enterFolder);
    connect(ok_, &QPushButton::clicked, this, &FtpAccountWindow::save);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    resize(700, 362);
}

// Closes any session still held if the window is destroyed without done() having released it.
FtpAccountWindow::~FtpAccountWindow() { releaseSession(); }

QStringList FtpAccountWindow::folderItems() const {
    QStringList items;
    for (int i = 0; i < folders_->count(); ++i) items << folders_->item(i)->text();
    return items;
}

QString FtpAccountWindow::remoteFolder() const { return folder_->text(); }

batch::FtpAccount FtpAccountWindow::account() const {
    batch::FtpAccount a;
    a.host = host_->text().trimmed().toStdString();
    a.port = port_->text().trimmed().toStdString();
    a.user = user_->text().toStdString();
    a.password = password_->text().toStdString();
    a.tls = tls_->isChecked();
    return a;
}

void FtpAccountWindow::setBusy(bool on, bool opening) {
    busy_ = on;
    // While a session is being opened, Verify becomes its Cancel; the rest waits for the server.
    verify_->setText(on && opening ? tr("Cancel") : tr("Verify FTP Account"));
    verify_->setAccessibleName(verify_->text());
    verify_->setEnabled(!on || opening);
    // Up works only when the window is not busy and a session exists, so after a failed or
    // cancelled verify it stays off.
    up_->setEnabled(!on && client_ != nullptr);
    ok_->setEnabled(!on);
    folders_->setEnabled(!on);
}

void FtpAccountWindow::runStep(const Step& step, bool opening) {
    // Each step gets a new generation; only the finished handler of the latest step applies its
    // result.
    const unsigned generation = ++generation_;
    setBusy(true, opening);
    // The worker captures its own copy of the pointer, so releasing client_ on the GUI thread
    // while the step runs cannot free the client under it.
    std::shared_ptr<batch::FtpClient> client = client_;
    auto* watcher = new QFutureWatcher<StepResult>(this);
    connect(watcher, &QFutureWatcher<StepResult>::finished, this, [this, watcher, generation, opening] {
        // Deleted before the generation check, so a dropped answer still frees its watcher.
        watcher->deleteLater();
        if (generation != generation_) return;  // cancelled meanwhile
        const StepResult r = watcher->result();
        // Cleared on every result that is applied, so a failed step leaves the list empty, the
        // "Loading..." line included.
        folders_->clear();
        if (r.ok) {
            folder_->setText(r.folder);
            folders_->addItems(r.items);
        } else if (opening) {
            // A failed opening drops the session, which also keeps Up disabled in setBusy below. A
            // failed browsing step keeps the session and only beeps.
            client_.reset();
            ShowTips(this, tr("FTP service connection failed."));
        } else {
            QApplication::beep();
        }
        setBusy(false, false);
        emit idle();
    });
    // The step writes the current folder into r.folder and returns the folder list; a
    // std::exception makes the step fail instead.
    watcher->setFuture(QtConcurrent::run([client, step]() {
        StepResult r;
        try {
            r.items = step(*client, r.folder);
            r.ok = true;
        } catch (const std::exception& e) {
            r.error = QString::fromStdString(e.what());
        }
        return r;
    }));
}

void FtpAccountWindow::verify() {
    releaseSession();
    folders_->clear();
    // A placeholder shown while the session opens; the result handler or cancelVerify clears it.
    folders_->addItem(tr("Loading..."));
    client_ = std::shared_ptr<batch::FtpClient>(make_client_());
    // The account is read here, on the GUI thread, and copied into the step, so the worker never
    // touches the line edits.
    const batch::FtpAccount a = account();
    runStep(
        [a](batch::FtpClient& client, QString& folder) {
            // A refused login becomes a throw, so runStep treats it as a failed opening.
            if (!client.InitFTP(a)) throw batch::FtpError(client.LastError());
            folder = QString::fromStdString(client.RetrieveCurrentDir());
            return ListFolders(client);
        },
        true);
}

void FtpAccountWindow::cancelVerify() {
    ++generation_;  // the answer, when it comes, is dropped with the session
    releaseSession();
    folders_->clear();
    setBusy(false, false);
    up_->setEnabled(false);
    emit idle();
}

void FtpAccountWindow::goUp() {
    if (!client_ || busy_) return;
    runStep(
        [](batch::FtpClient& client, QString& folder) {
            client.ChangeDirUp();
            folder = QString::fromStdString(client.RetrieveCurrentDir());
            return ListFolders(client);
        },
        false);
}

void FtpAccountWindow::enterFolder(QListWidgetItem* item) {
    if (!client_ || busy_ || !item) return;
    // The bracketed item text is turned back into the bare folder name, e.g. "<photos>" gives
    // "photos", and copied into the step.
    const std::string name = FolderItemName(item->text()).toStdString();
    runStep(
        [name](batch::FtpClient& client, QString& folder) {
            client.ChangeDir(name);
            folder = QString::fromStdString(client.RetrieveCurrentDir());
            return ListFolders(client);
        },
        false);
}

void FtpAccountWindow::save() {
    platform::FtpAccountFields fields;
    // Host and port are trimmed, but the user name is kept as typed; the password goes to
    // SaveFtpAccount separately from these fields.
    fields.host = host_->text().trimmed().toStdString();
    fields.port = port_->text().trimmed().toStdString();
    fields.user = user_->text().toStdString();
    fields.dir = folder_->text().toStdString();
    fields.tls = tls_->isChecked();
    platform::PasswordSaved saved;
    try {
        saved = platform::SaveFtpAccount(context_.settings, store_, fields, password_->text().toStdString());
    } catch (const std::exception& e) {
        // If saving throws, the error is shown and the dialog stays open.
        OpenMessage(this, QString::fromStdString(e.what()), MessageButtons::kOkOnly);
        return;
    }
    if (saved != platform::PasswordSaved::kStored) {
        // Told before the window closes: an upload would otherwise fail to log in without a word why.
        OpenMessage(this,
                    tr("The account was saved, but not its password: no keyring could be reached.\r"
                       "The password is never written to the settings file."),
                    MessageButtons::kOkOnly, [this](MessageResult) { accept(); });
        return;
    }
    // accept() goes through done() below, which also closes the session.
    accept();
}

void FtpAccountWindow::releaseSession() {
    // Moving out leaves client_ null, so a second call, e.g. from the destructor after done(),
    // returns at once.
    std::shared_ptr<batch::FtpClient> client = std::move(client_);
    if (!client) return;
    // The session closes with its client, which may wait for the server: the last reference is let go on a
    // worker. A step still running holds its own reference, so the client is never used by two threads.
    (void)QtConcurrent::run([client = std::move(client)]() mutable { client.reset(); });
}

void FtpAccountWindow::done(int r) {
    // Bumping the generation drops any step still running, so its result never reaches a closing
    // window.
    ++generation_;
    releaseSession();
    QDialog::done(r);
}

}  // namespace lumetra::app
