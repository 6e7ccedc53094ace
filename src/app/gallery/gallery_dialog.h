#pragma once
// The template gallery: a modal picker of logos, textures and pattern frames. It shows the pictures of the
// program's folders (read-only) and of the user's own folder as a grid of 66 × 66 squares drawn by a worker,
// and returns the path the user chose. Add copies a picture into the user's folder; Delete removes one of
// the user's own pictures.

#include <QDialog>
#include <QFuture>
#include <QImage>
#include <QThreadPool>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/common/picture_choice.h"
#include "core/imaging/bitmap.h"

class QPushButton;
class QScrollArea;

namespace lumetra::app {

// The squares, drawn as they arrive, with the selected one highlighted.
class GalleryGrid : public QWidget {
    Q_OBJECT
public:
    explicit GalleryGrid(QWidget* parent = nullptr);

    int count() const { return int(squares_.size()); }
    int columns() const;
    int selected() const { return selected_; }
    void setSelected(int index);
    const QImage& square(int index) const { return squares_.at(size_t(index)); }
    QRect squareRect(int index) const;
    bool showsSelection() const { return showSelection_; }

    void setCount(int count);
    void setSquare(int index, const QImage& square);
    void removeSquare(int index);
    void appendSquare(const QImage& square);
    void setShowSelection(bool show);

signals:
    void selectionChanged(int index);
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateHeight();

    std::vector<QImage> squares_;  // null while not drawn yet
    int selected_ = 0;
    bool showSelection_ = false;
};

class GalleryDialog : public QDialog {
    Q_OBJECT
public:
    GalleryDialog(GalleryFolders folders, QWidget* owner = nullptr);
    ~GalleryDialog() override;

    // The chosen picture; empty when nothing was chosen.
    QString choice() const { return choice_; }
    // The pictures listed, in grid order.
    QStringList files() const;
    bool drawing() const { return drawing_; }
    GalleryGrid* grid() const { return grid_; }

    // Lists the folders again and draws every square on the worker.
    void rebuild();
    // Copies `path` into the user's folder as "NN.ext", draws it in the next cell and selects it. Returns
    // false (with a message) when the picture cannot be read or copied.
    bool addPicture(const QString& path);

signals:
    // The worker drew (or skipped) every square.
    void drawingFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    struct Job;
    void stopDrawing();
    void squareReady(quint64 generation, const QString& path, const QImage& square);
    void drawingEnded(quint64 generation);
    void updateButtons();
    void chooseSelected();
    void askAdd();
    void askDelete();
    bool isUserFile(int index) const;

    GalleryFolders folders_;
    std::vector<std::filesystem::path> files_;
    QString choice_;
    bool drawing_ = false;
    quint64 generation_ = 0;
    std::shared_ptr<std::atomic<bool>> stop_;
    QThreadPool pool_;
    QFuture<void> worker_;

    QScrollArea* scroll_;
    GalleryGrid* grid_;
    QPushButton* add_;
    QPushButton* delete_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// Opens the gallery without waiting (window-modal to `owner`); `chosen` runs with the chosen path and the
// pictures listed when the user chooses one. This is what the window registry gives AppContext::openGallery.
void OpenGallery(const GalleryFolders& folders, QWidget* owner, GalleryChosen chosen);

}  // namespace lumetra::app
