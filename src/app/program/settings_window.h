#pragma once
// The settings window ("Setup") over Setup.ini. It reads the file each time it is shown; OK writes every
// value and closes; Cancel and the close button close without writing, and the next showing reads the file
// again. A value in the file that is not a number shows its default.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace lumetra::app {

struct AppContext;

class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit SettingsWindow(AppContext& context, QWidget* owner = nullptr);

    // Not stored: on at every start, changed by OK only (drives the preview reduction of large photos).
    bool reducePreviews() const { return reduce_previews_; }

signals:
    void saved();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void readSettings();
    void writeSettings();
    void chooseSoundFile();
    void displaySizeChanged(int value);

    AppContext& context_;
    bool reduce_previews_ = true;

    QCheckBox* exif_check_;
    QToolButton* exif_info_;
    QLineEdit* exif_text_;
    QCheckBox* reduce_check_;
    QCheckBox* sound_check_;
    QLineEdit* sound_file_;
    QToolButton* sound_button_;
    QRadioButton* palette_radio_[3];
    QButtonGroup* palette_group_;
    QRadioButton* jpeg_turn_radio_[3];
    QButtonGroup* jpeg_turn_group_;
    QSpinBox* workers_;
    QSlider* size_slider_;
    QLineEdit* size_edit_;
    QLabel* size_sample_;
};

}  // namespace lumetra::app
