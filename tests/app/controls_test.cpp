// The custom controls: the picture button's strip and hover fade, the toggle button, the ellipsis label.

#include <QAccessible>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "app/controls/ellipsis_label.h"
#include "app/controls/glyph_icon.h"
#include "app/controls/picture_button.h"
#include "app/controls/picture_control.h"
#include "app/controls/toggle_button.h"
#include "fixtures/dark_palette.h"

using namespace lumetra::app;
using namespace lumetra::app::fixtures;

namespace {

// A strip whose four frames are plain colours, so every frame is recognisable.
QImage ColorStrip(int frame_width, int height) {
    // Format_RGB888 has no alpha, so each frame holds exactly its fill colour. The strip is four
    // frames wide: a frame width of 34 gives a 136 px strip.
    QImage strip(frame_width * 4, height, QImage::Format_RGB888);
    // The tests read the frames in this order: 0 at rest, 1 under the pointer, 2 pressed or
    // checked, 3 disabled. Frames 0 and 1 differ in red (10 against 200), so a blend between them
    // can be told apart by its red channel alone.
    const QColor colors[4] = {QColor(10, 20, 30), QColor(200, 180, 160), QColor(0, 0, 255), QColor(128, 128, 128)};
    QPainter p(&strip);
    for (int i = 0; i < 4; ++i) p.fillRect(i * frame_width, 0, frame_width, height, colors[i]);
    return strip;
}

// Grabs and blended pictures may come back in another pixel format, so every comparison converts
// both sides to one format and compares only pixel values.
QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB888); }

// Sending the events straight to the widget gives it hover without moving the real pointer. The
// point (5, 5) lies inside the smallest frame used here, which is 20 × 10.
void Hover(QWidget* w, bool in) {
    if (in) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(w, &enter);
    } else {
        // A plain Leave event is enough for leaving, since it carries no position.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w, &leave);
    }
}

}  // namespace

// Each slot makes its own controls on the stack, so no slot depends on another having run.
class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    // The button takes the size of one frame, not of the whole strip: 136 / 4 = 34 wide, and the
    // full height of 30.
    void stripSizesTheButtonToOneFrame() {
        PictureButton button;
        button.setPicture(ColorStrip(34, 30));
        QCOMPARE(button.size(), QSize(34, 30));
        QVERIFY(button.fadeEnabled());
        QCOMPARE(button.frame(0).size(), QSize(34, 30));
        // (33, 29) is the last pixel of frame 0, so a frame cut one pixel too wide or shifted
        // would read frame 1's colour here.
        QCOMPARE(button.frame(0).pixelColor(33, 29), QColor(10, 20, 30));  // pixels 0 … 33 of the strip
        QCOMPARE(button.frame(1).pixelColor(0, 0), QColor(200, 180, 160));
        QCOMPARE(Rgb(button.shownPicture()), Rgb(button.frame(0)));
    }

    void hoverFadeEndsExactlyOnTheHoverFrame() {
        PictureButton button;
        button.setPicture(ColorStrip(34, 30));
        button.setFocusPolicy(Qt::NoFocus);  // no focus mark in the grabs
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        Hover(&button, true);
        // Entering starts the fade at once. QTRY then waits until the weight passes 120 of 255,
        // about half-way.
        QVERIFY(button.fade().running());
        // Half-way the picture lies strictly between the two frames.
        QTRY_VERIFY(button.fade().weight() >= 120);
        const QColor mid = button.shownPicture().pixelColor(3, 3);
        // A red value strictly between frame 0's 10 and frame 1's 200 shows that the two frames
        // are blended, not swapped.
        QVERIFY(mid.red() > 10 && mid.red() < 200);
        // The check waits until the fade stops. The picture must then equal frame 1 exactly, so
        // the last step lands on the frame and not on a near blend.
        QTRY_VERIFY(!button.fade().running());
        QCOMPARE(Rgb(button.shownPicture()), Rgb(button.frame(1)));
        // The grab checks what is actually painted, not only the cached picture.
        QCOMPARE(Rgb(button.grab().toImage()), Rgb(button.frame(1)));

        Hover(&button, false);
        QTRY_VERIFY(!button.fade().running());
        QCOMPARE(Rgb(button.grab().toImage()), Rgb(button.frame(0)));
    }

    // A disabled button shows frame 3 as soon as it is disabled. Entering it starts no fade.
    void disabledButtonShowsItsFrameAndNeverFades() {
        PictureButton button;
        button.setPicture(ColorStrip(20, 10));
        button.setEnabled(false);
        QCOMPARE(Rgb(button.shownPicture()), Rgb(button.frame(3)));
        Hover(&button, true);
        QVERIFY(!button.fade().running());
        QCOMPARE(Rgb(button.shownPicture()), Rgb(button.frame(3)));
    }

    void pressShowsThePressedFrameAndReleaseClicks() {
        PictureButton button;
        button.setPicture(ColorStrip(20, 10));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        // A press switches straight to frame 2 at full weight 255, with no fade towards it.
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(Rgb(button.shownPicture()), Rgb(button.frame(2)));
        QCOMPARE(button.fade().weight(), 255);
        // Releasing inside the button emits clicked exactly once.
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicked.count(), 1);
    }

    void keyboardAndAccessibility() {
        PictureButton button;
        button.setDrawnPicture(QSize(34, 30), glyphs::Options);
        button.setHint(QStringLiteral("Option"));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // StrongFocus lets the button take focus by Tab or by click, so the key clicks below reach
        // it.
        QCOMPARE(button.focusPolicy(), Qt::StrongFocus);
        QCOMPARE(button.toolTip(), QStringLiteral("Option"));
        // The one hint serves as both the tooltip and the accessible name.
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&button);
        QVERIFY(access);
        QCOMPARE(access->role(), QAccessible::Button);
        QCOMPARE(access->text(QAccessible::Name), QStringLiteral("Option"));
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space);
        QTest::keyClick(&button, Qt::Key_Return);
        // Space and Return each give one click, hence 2. QTRY allows for a click that arrives
        // after the key events return.
        QTRY_COMPARE(clicked.count(), 2);
    }

    void toggleButtonFlipsOnEachClick() {
        ToggleButton button;
        button.setPicture(ColorStrip(20, 10));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(button.isChecked());
        QCOMPARE(Rgb(button.shownPicture()), Rgb(button.frame(2)));
        Hover(&button, false);
        Hover(&button, true);
        // While checked, leaving and entering again keeps frame 2 instead of fading to the hover
        // frame.
        QCOMPARE(Rgb(button.shownPicture()), Rgb(button.frame(2)));  // stays down under the pointer
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!button.isChecked());
        // Only inequality is checked, because the pointer is still over the button and the picture
        // may be a hover blend.
        QVERIFY(Rgb(button.shownPicture()) != Rgb(button.frame(2)));
    }

    void ownerControlledToggleChangesOnlyWhenTheOwnerSetsIt() {
        ToggleButton button;
        button.setPicture(ColorStrip(20, 10));
        // In owner mode a click is still emitted but does not flip the check. Only setChecked
        // changes the state and the picture.
        button.setOwnerControlled(true);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        QSignalSpy entered(&button, &PictureButton::entered);
        Hover(&button, true);
        QCOMPARE(entered.count(), 1);  // passed on …
        QVERIFY(!button.fade().running());  // … without a look of its own
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!button.isChecked());
        QCOMPARE(Rgb(button.shownPicture()), Rgb(button.frame(0)));
        button.setChecked(true);
        QCOMPARE(Rgb(button.shownPicture()), Rgb(button.frame(2)));
    }

    // The label cuts the text with U+2026 so that it fits its width, measured with its own font
    // metrics.
    void ellipsisLabelCutsAndCentres() {
        EllipsisLabel label(QStringLiteral("A rather long caption that cannot fit"));
        label.resize(60, 20);
        QVERIFY(label.shownText().endsWith(QChar(0x2026)));
        QVERIFY(label.fontMetrics().horizontalAdvance(label.shownText()) <= 60);
        label.resize(1000, 20);
        // At 1000 px the whole text fits, so it is shown uncut.
        QCOMPARE(label.shownText(), label.text());
        label.setText(QStringLiteral("Hi"));
        label.setCentered(true);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        // Centred: the ink starts near the middle, not at the left edge.
        const QImage shot = label.grab().toImage();
        // The columns are scanned from the left, stopping at the first one with any pixel unlike
        // the corner, which is taken as the background.
        int first = -1;
        const QColor background = shot.pixelColor(0, 0);
        for (int x = 0; x < shot.width() && first < 0; ++x)
            for (int y = 0; y < shot.height(); ++y)
                if (shot.pixelColor(x, y) != background) { first = x; break; }
        // The label is still 1000 wide, so centred "Hi" starts near 500. More than 400 rules out
        // left alignment while leaving room for half the text's width.
        QVERIFY(first > 400);
    }

    // A glyph icon is drawn at the scale it is shown at (every device pixel its own, not a small picture
    // enlarged) and in the palette's text colour of the moment, so a dark theme gets a light glyph.
    void glyphIconsAreDrawnAtTheirScaleInThePalettesColor() {
        // The icon is made before any palette change, so the colour checks show that it reads the
        // palette when drawn, not when created.
        const QIcon icon = GlyphIcon(glyphs::Folder);
        const ScopedApplicationPalette original;
        for (const QColor text : {QColor(Qt::black), QColor(Qt::white)}) {
            // Each pass starts from the saved palette, so only ButtonText differs between the two
            // passes.
            QPalette palette = original.saved();
            palette.setColor(QPalette::ButtonText, text);
            QApplication::setPalette(palette);
            for (const qreal scale : {1.0, 2.0, 3.0}) {
                // A 16 × 16 logical size at a given scale yields 16 × scale device pixels, for
                // example 48 × 48 at 3.
                const QImage picture = icon.pixmap(QSize(16, 16), scale).toImage();
                QCOMPARE(picture.size(), QSize(16, 16) * scale);
                QCOMPARE(picture.devicePixelRatio(), scale);
                // The outline is one line of the glyph's width at every scale: its opaque pixels grow with
                // the scale (an enlarged picture would keep the 1× count, only blurred).
                int opaque = 0;
                for (int y = 0; y < picture.height(); ++y)
                    for (int x = 0; x < picture.width(); ++x) {
                        const QColor c = picture.pixelColor(x, y);
                        // Edge pixels with alpha below 255 are skipped, since their colour is
                        // mixed with transparency. Only fully opaque pixels must match the text
                        // colour exactly.
                        if (c.alpha() < 255) continue;
                        ++opaque;
                        QCOMPARE(c.rgb(), text.rgb());
                    }
                // The bound grows with the scale: at least 10, 20 and 30 opaque pixels. On failure
                // the count is printed.
                QVERIFY2(opaque >= 10 * scale, qPrintable(QString::number(opaque)));
            }
        }
    }

    void pictureControlReportsThePointer() {
        PictureControl control;
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        control.setPicture(pixmap);
        control.setHint(QStringLiteral("Zoom in"));
        // The control takes the pixmap's size as its size hint.
        QCOMPARE(control.sizeHint(), QSize(16, 16));
        QSignalSpy entered(&control, &PictureControl::entered);
        QSignalSpy left(&control, &PictureControl::left);
        Hover(&control, true);
        Hover(&control, false);
        // Each enter and each leave is passed on as exactly one signal.
        QCOMPARE(entered.count(), 1);
        QCOMPARE(left.count(), 1);
        // The hint becomes the accessible name.
        QCOMPARE(QAccessible::queryAccessibleInterface(&control)->text(QAccessible::Name), QStringLiteral("Zoom in"));
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test. The moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
