#pragma once
// The FTP account window: host, port, user name, password and FTPS choice; Verify logs in and lists the
// remote folders (on a worker, with Cancel); the remote folder is chosen by browsing; OK stores the account
// in the settings and the password in the keyring.

#include <QDialog>

#include <functional>
#include <memory>

#include "core/batch/ftp_client.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace lumetra::platform {
class CredentialStore;
}

namespace lumetra::app {

struct AppContext;

// A short notice titled "Tips", modal to `owner`, without waiting for it.
void ShowTips(QWidget* owner, const QString& text);

// "<name>" as the folder list shows a remote folder, and back.
QString FolderItemText(const QString& name);
QString FolderItemName(const QString& item);

class FtpAccountWindow : public QDialog {
    Q_OBJECT
public:
    using ClientFactory = std::function<std::unique_ptr<batch::FtpClient>()>;
    FtpAccountWindow(AppContext& context, platform::CredentialStore& store, QWidget* parent = nullptr);
    ~FtpAccountWindow() override;

    // Where sessions come from; libcurl's client unless a test gives another.
    void setClientFactory(ClientFactory factory) { make_client_ = std::move(factory); }
    bool busy() const { return busy_; }
    QStringList folderItems() const;
    QString remoteFolder() const;

signals:
    // A server step (verify, folder change) finished and the window is ready again.
    void idle();

protected:
    void done(int r) override;

private:
    using Step = std::function<QStringList(batch::FtpClient&, QString& folder)>;
    void verify();
    void cancelVerify();
    void goUp();
    void enterFolder(QListWidgetItem* item);
    void runStep(const Step& step, bool opening);
    void setBusy(bool on, bool opening);
    void save();
    void releaseSession();
    batch::FtpAccount account() const;

    AppContext& context_;
    platform::CredentialStore& store_;
    ClientFactory make_client_;
    std::shared_ptr<batch::FtpClient> client_;
    unsigned generation_ = 0;
    bool busy_ = false;

    QLineEdit* host_;
    QLineEdit* port_;
    QLineEdit* user_;
    QLineEdit* password_;
    QCheckBox* tls_;
    QLabel* clear_text_warning_;
    QPushButton* verify_;
    QLineEdit* folder_;
    QPushButton* up_;
    QListWidget* folders_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace lumetra::app
