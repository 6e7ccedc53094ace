#pragma once
// The full-screen viewer: a panel laid over the photo list that shows one photo of the list large, with
// buttons to leave, to take the photo out of the list, and to step to the next or previous photo. It grows
// in from the left edge when opened and shrinks away when closed. Pictures are decoded on a worker, the
// neighbours of the shown photo ahead of time; animated GIFs play from frames composited once.
//
// The viewer reads the list and refers to photos by id; what it asks of the list (remove a photo, select
// another one, open the context menu) goes out through signals.

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "core/batch/photo_list.h"

class QLabel;
class QVariantAnimation;

namespace lumetra::app {

class PictureButton;
class ViewerCanvas;

class PhotoViewer : public QWidget {
    Q_OBJECT
public:
    // The viewer covers `area` (the photo list's place) whenever it is open.
    PhotoViewer(const batch::PhotoList& list, QWidget* area);
    ~PhotoViewer() override;

    bool isOpen() const { return open_; }
    std::optional<batch::PhotoId> shownPhoto() const { return shown_; }
    // The picture on the screen now (the current frame of an animation); null until it has been read.
    QImage shownImage() const;
    // Why the shown photo could not be read (empty when it was).
    QString shownError() const;
    // Whether the picture of a photo has been read for the view (the shown one or a neighbour read ahead).
    bool pictureReady(batch::PhotoId id) const;
    int frameIndex() const { return frame_; }
    int frameCount() const;
    int animationInterval() const;  // ms; 0 when nothing plays
    bool animating() const { return animation_timer_.isActive(); }

    PictureButton* exitButton() const { return exit_button_; }
    PictureButton* deleteButton() const { return delete_button_; }
    PictureButton* nextButton() const { return next_button_; }
    PictureButton* previousButton() const { return previous_button_; }
    QLabel* frameLabel() const { return frame_label_; }

public slots:
    // Opens the viewer on a photo of the list (grows in), or shows that photo when it is open already.
    void openPhoto(batch::PhotoId id);
    // Stops the animation and shrinks the panel away.
    void closeViewer();
    void showNext();
    void showPrevious();
    // Asks for the shown photo to leave the list (removeRequested), then follows the list.
    void deleteShown();
    // The photo's file was rewritten: its pictures are read again; the shown one is replaced when ready.
    void photoChanged(batch::PhotoId id);
    // The list changed (photos removed, cleared, sorted): when the shown photo left it, the photo now at its
    // place (or the new last one) is shown; an empty list closes the viewer.
    void syncWithList();

signals:
    void currentPhotoChanged(batch::PhotoId id);
    void removeRequested(batch::PhotoId id);
    // The right button was released on the picture (or the menu key pressed): the list's context menu.
    void contextMenuRequested(batch::PhotoId id, const QPoint& global_position);
    // A new picture is on the screen (a photo read, or read again after a change).
    void pictureShown(batch::PhotoId id);
    void frameShown(int index);
    void opened();
    void closed();
    // The viewer starts to open (true) or to close (false): the window around it goes to full screen and back.
    void openingChanged(bool open);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Loaded;
    struct Slot;
    void show(batch::PhotoId id);
    void setButtonStates();
    void request(batch::PhotoId id);
    void arrived(const Loaded& loaded);
    void display(const Slot& slot);
    void prefetchAround(size_t index);
    void stopAnimation();
    void tick();
    void fitToArea();
    QSize box() const;

    const batch::PhotoList& list_;
    QPointer<QWidget> area_;
    QWidget* content_;
    ViewerCanvas* canvas_;
    PictureButton* exit_button_;
    PictureButton* delete_button_;
    PictureButton* next_button_;
    PictureButton* previous_button_;
    QLabel* frame_label_;
    QVariantAnimation* slide_;
    QTimer animation_timer_;
    QTimer refit_timer_;

    bool open_ = false;
    std::optional<batch::PhotoId> shown_;
    size_t shown_index_ = 0;
    int frame_ = 0;
    // Pictures of the shown photo and its neighbours, read or being read.
    QHash<batch::PhotoId, std::shared_ptr<Slot>> slots_;
    quint64 next_ticket_ = 1;
};

}  // namespace lumetra::app
