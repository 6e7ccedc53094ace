// The image and frame panels: logo file and settings, scale boxes with the lock, colour picking on the
// preview, Invert, the texture and pattern lists, one message per bad choice, and loading layers unchanged.

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "app/common/message_window.h"
#include "app/common/qt_interop.h"
#include "app/editor/frame_panel.h"
#include "app/controls/color_swatch.h"
#include "app/editor/image_panel.h"
#include "app/common/app_context.h"
#include "core/editor/position_presets.h"
#include "core/layers/frame_layer.h"
#include "core/layers/image_layer.h"
#include "fixtures/scratch_folders.h"
#include "fixtures/widgets.h"
#include "named_pipe.h"

using namespace lumetra;
using namespace lumetra::app;
using namespace lumetra::app::fixtures;

namespace {

// A 100 × 60 logo: a white plate with a 10-pixel `ring` border, on a transparent margin of `margin` pixels.
QString WriteLogo(const QString& path, QColor plate, QColor ring, int margin = 0) {
    QImage image(100, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(QRect(margin, margin, 100 - 2 * margin, 60 - 2 * margin), ring);
    p.fillRect(QRect(margin + 10, margin + 10, 80 - 2 * margin, 40 - 2 * margin), plate);
    p.end();
    image.save(path);
    return path;
}

PanelPhoto Photo(int w, int h) {
    PanelPhoto photo;
    photo.width = photo.previewWidth = w;
    photo.height = photo.previewHeight = h;
    return photo;
}

// The layer drawn onto a grey picture as the editor's canvas would.
Bitmap DrawnOnGrey(const layers::Layer& layer, int w = 400, int h = 300) {
    Bitmap image(w, h);
    image.Fill(Bgr{128, 128, 128});
    layers::RenderContext ctx;
    return layer.Draw(std::move(image), {1.0, 1.0}, ctx).image;
}

void Save(QWidget& w, const char* name) {
    w.adjustSize();
    w.grab().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(name)));
}

// Reads a logo file into the panel and waits until it has arrived; true when the panel shows it.
bool LoadLogo(ImagePanel& panel, const QString& file) {
    panel.loadLogoFile(file);
    return QTest::qWaitFor([&] { return !panel.readingLogo(); }, 5000) && panel.logoPath() == file;
}

int MessagesShown() {
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<MessageWindow*>(w) && w->isVisible()) ++shown;
    return shown;
}

// Waits until the frame panel's chosen pictures have been read (or refused).
bool PicturesRead(FramePanel& panel) {
    return QTest::qWaitFor([&] { return !panel.readingPictures(); }, 5000);
}

template <class T>
T* Find(QWidget& root, const char* name) {
    T* w = root.findChild<T*>(QLatin1String(name));
    if (!w) qFatal("no control %s", name);
    return w;
}

bool SameImageRecord(const layers::TMyImage_LAYER& a, const layers::TMyImage_LAYER& b) {
    return std::tie(a.Lock, a.width_scale, a.height_scale, a.opacity, a.rotate, a.isTile, a.tile_space, a.X, a.Y,
                    a.autosize, a.true_width, a.add_ImageWidth, a.add_ImageHeight, a.Image_ratio_x,
                    a.Image_ratio_y, a.isshadow, a.shadowDis, a.shadowSoft, a.shadowColor, a.isColor, a.ColorSub,
                    a.ColorValue) ==
           std::tie(b.Lock, b.width_scale, b.height_scale, b.opacity, b.rotate, b.isTile, b.tile_space, b.X, b.Y,
                    b.autosize, b.true_width, b.add_ImageWidth, b.add_ImageHeight, b.Image_ratio_x,
                    b.Image_ratio_y, b.isshadow, b.shadowDis, b.shadowSoft, b.shadowColor, b.isColor, b.ColorSub,
                    b.ColorValue);
}

bool SameFrameRecord(const layers::TMyFrame_LAYER& a, const layers::TMyFrame_LAYER& b) {
    return std::tie(a.Texture, a.Frame, a.Outline, a.Texture_index, a.Frame_index, a.OutlineColor,
                    a.Texture_line_Type, a.Texture_line_Size, a.Texture_line, a.Texture_Line_Width,
                    a.Texture_line_color, a.Texture_Opacity, a.texture_point, a.X, a.Y, a.Frame_Color,
                    a.Frame_Opacity, a.Frame_High, a.Frame_Low, a.Outline_width, a.Outline_Frame_width,
                    a.Outline_Color1, a.Outline_Color2, a.Outline_Color3, a.frame_index_old, a.frame_index_new) ==
           std::tie(b.Texture, b.Frame, b.Outline, b.Texture_index, b.Frame_index, b.OutlineColor,
                    b.Texture_line_Type, b.Texture_line_Size, b.Texture_line, b.Texture_Line_Width,
                    b.Texture_line_color, b.Texture_Opacity, b.texture_point, b.X, b.Y, b.Frame_Color,
                    b.Frame_Opacity, b.Frame_High, b.Frame_Low, b.Outline_width, b.Outline_Frame_width,
                    b.Outline_Color1, b.Outline_Color2, b.Outline_Color3, b.frame_index_old, b.frame_index_new);
}

}  // namespace

class LogoPanelsTest : public QObject {
    Q_OBJECT
private slots:
    void anchoredLogo() {
        DataFolder data;
        ImagePanel logo(data.context);
        logo.show();
        QSignalSpy edited(&logo, &LayerPanel::edited);
        Child<QCheckBox>(&logo, "anchoredCheck")->click();
        auto* bottom = logo.findChild<QToolButton*>(QStringLiteral("logoBottomButton"));
        bottom->click();
        QVERIFY(bottom->isChecked());
        auto made = logo.makeLayer();
        auto& image = static_cast<layers::ImageLayer&>(*made);
        QVERIFY(image.anchored);
        QCOMPARE(image.anchored->anchor, layers::Anchor::kBottom);
        QCOMPARE(image.anchored->size_percent, 20.0);
        QCOMPARE(edited.count(), 2);
        // Off again: the layer places itself by X and Y as before.
        Child<QCheckBox>(&logo, "anchoredCheck")->click();
        QVERIFY(!static_cast<layers::ImageLayer&>(*logo.makeLayer()).anchored);
    }

    void anOpenedLogoIsShownRememberedAndPreloaded() {
        DataFolder data;
        ImagePanel panel(data.context);
        panel.show();
        // Without a remembered logo the built-in one is there.
        QVERIFY(!panel.logo().empty());
        QVERIFY(panel.logoPath().isEmpty());
        Save(panel, "image_panel_built_in_logo");

        const QString file = WriteLogo(data.path(QStringLiteral("red.png")), Qt::red, Qt::red, 5);
        QSignalSpy edited(&panel, &LayerPanel::edited);
        QVERIFY(LoadLogo(panel, file));
        QCOMPARE(edited.count(), 1);
        QCOMPARE(panel.logo().Width, 100);
        QCOMPARE(QString::fromStdString(data.context.settings.LogoFile()), file);
        // The preview shows it: red in the middle, white beside the fitted logo's transparent margin.
        const QImage& preview = panel.previewPicture();
        QCOMPARE(preview.pixelColor(preview.width() / 2, preview.height() / 2), QColor(Qt::red));
        QCOMPARE(preview.pixelColor(preview.width() / 2, 1), QColor(Qt::white));
        Save(panel, "image_panel");

        // The remembered logo is read on a worker: our own shows until it arrives.
        ImagePanel again(data.context);
        QTRY_COMPARE(again.logoPath(), file);
        QCOMPARE(again.logo().Width, 100);

        // A file that cannot be read changes nothing.
        QFile bad(data.path(QStringLiteral("bad.png")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        QVERIFY(!LoadLogo(again, bad.fileName()));
        QCOMPARE(again.logoPath(), file);
        QCOMPARE(QString::fromStdString(data.context.settings.LogoFile()), file);
    }

    void scaleBoxesMoveTheSlidersWithTheLock() {
        DataFolder data;
        ImagePanel panel(data.context);
        panel.show();
        auto* widthBox = Child<QLineEdit>(&panel, "logoWidthBox");
        auto* width = Child<QSlider>(&panel, "logoWidthSlider");
        auto* height = Child<QSlider>(&panel, "logoHeightSlider");
        QVERIFY(Child<QCheckBox>(&panel, "logoLockCheck")->isChecked());
        const QColor orange(255, 150, 0);
        QCOMPARE(widthBox->palette().color(QPalette::Text), orange);

        widthBox->setFocus();
        widthBox->selectAll();
        QTest::keyClicks(widthBox, QStringLiteral("2x"));  // the letter is dropped as it is typed
        QCOMPARE(widthBox->text(), QStringLiteral("2"));
        QTest::keyClick(widthBox, Qt::Key_Return);
        QCOMPARE(width->value(), 200);
        QCOMPARE(height->value(), 200);
        QCOMPARE(Child<QLineEdit>(&panel, "logoHeightBox")->text(), QStringLiteral("2"));
        QVERIFY(widthBox->palette().color(QPalette::Text) != orange);

        auto layer = panel.makeLayer();
        const auto& rec = static_cast<layers::ImageLayer&>(*layer).image_layer;
        QCOMPARE(rec.width_scale, 200);
        QCOMPARE(rec.height_scale, 200);
        QVERIFY(rec.Lock);

        // Unlocked, the height stays.
        Child<QCheckBox>(&panel, "logoLockCheck")->setChecked(false);
        width->setValue(150);
        QCOMPARE(height->value(), 200);
        QCOMPARE(widthBox->text(), QStringLiteral("1.5"));
    }

    void tilePresetsAndDraggingKeepThePositionInItsLimits() {
        DataFolder data;
        ImagePanel panel(data.context);
        panel.setPhoto(Photo(400, 300));
        QVERIFY(LoadLogo(panel, WriteLogo(data.path(QStringLiteral("l.png")), Qt::white, Qt::black)));
        Child<QCheckBox>(&panel, "logoAutoSizeCheck")->setChecked(false);
        auto* x = Child<QSpinBox>(&panel, "logoXBox");
        auto* y = Child<QSpinBox>(&panel, "logoYBox");

        // The bottom-right button puts the 100 × 60 logo against that corner.
        QSignalSpy edited(&panel, &LayerPanel::edited);
        Child<QToolButton>(&panel, "logoBottomRightButton")->click();
        QCOMPARE(edited.count(), 1);
        const auto expected = editor::PresetPosition(editor::PositionPreset::kBottomRight, 400, 300, 100, 60, {});
        QCOMPARE(panel.position()->x(), expected.x);
        QCOMPARE(panel.position()->y(), expected.y);
        // The preset holds while the logo grows.
        Child<QSlider>(&panel, "logoWidthSlider")->setValue(200);
        const auto grown = editor::PresetPosition(editor::PositionPreset::kBottomRight, 400, 300, 200, 120, {});
        QCOMPARE(panel.position()->x(), grown.x);

        // A drag past the edges stops at the field limits, −10 … 110 %.
        panel.setPosition(QPointF(2.0, -1.0));
        QCOMPARE(*panel.position(), QPointF(1.1, -0.1));
        QCOMPARE(x->value(), 110);
        QCOMPARE(y->value(), -10);

        // Tiling starts at the corner and hides the position buttons; the spacing is offered.
        Child<QRadioButton>(&panel, "logoTileRadio")->setChecked(true);
        QCOMPARE(*panel.position(), QPointF(-0.1, -0.1));
        QCOMPARE(x->value(), -10);
        QVERIFY(Child<QWidget>(&panel, "logoPresets")->isHidden());
        QVERIFY(Child<QSlider>(&panel, "logoSpacingSlider")->isEnabled());
        const auto layer = panel.makeLayer();
        QVERIFY(static_cast<layers::ImageLayer&>(*layer).image_layer.isTile);
    }

    void aColorPickedOnThePreviewIsKeyedOut() {
        DataFolder data;
        ImagePanel panel(data.context);
        panel.show();
        panel.setPhoto(Photo(400, 300));
        // An opaque logo: white plate, black ring.
        QVERIFY(LoadLogo(panel, WriteLogo(data.path(QStringLiteral("plate.png")), Qt::white, Qt::black)));
        Child<QCheckBox>(&panel, "logoAutoSizeCheck")->setChecked(false);
        auto* swatch = Child<ColorSwatch>(&panel, "logoKeyColour");
        swatch->setColor(RGBColor(255, 0, 0));
        Child<QCheckBox>(&panel, "logoKeyCheck")->setChecked(true);
        // Keyed on red, the plate stays white in the drawing (the logo's centre lands on the photo's).
        QVERIFY(DrawnOnGrey(*panel.pendingLayer()).at(200, 150).r >= 250);

        // A press on the plate's white in the preview makes white the key colour.
        auto* preview = Child<LogoPreview>(&panel, "logoPreview");
        QTest::mousePress(preview, Qt::LeftButton, {}, QPoint(preview->width() / 2, preview->height() / 2));
        QCOMPARE(swatch->color(), kWhiteColor);
        const Bitmap drawn = DrawnOnGrey(*panel.pendingLayer());
        QCOMPARE(int(drawn.at(200, 150).r), 128);  // the white vanished: the photo shows
        QCOMPARE(int(drawn.at(200 - 47, 150).r), 0);  // the black ring stays
        // The preview shows the key too: the ring is still black there.
        QCOMPARE(panel.previewPicture().pixelColor(preview->width() / 2, preview->height() / 2), QColor(Qt::white));
    }

    void invertedLogoLivesInMemoryAndIsWhatNewLayersDraw() {
        DataFolder data;
        ImagePanel panel(data.context);
        panel.setPhoto(Photo(400, 300));
        QVERIFY(LoadLogo(panel, WriteLogo(data.path(QStringLiteral("red.png")), Qt::red, Qt::red)));
        Child<QCheckBox>(&panel, "logoAutoSizeCheck")->setChecked(false);
        panel.invertLogo();
        QVERIFY(panel.logoPath().isEmpty());
        auto layer = panel.makeLayer();
        const Bitmap drawn = DrawnOnGrey(*layer);
        // Cyan, the opposite of red (the full-opacity blend reaches 254).
        QCOMPARE(int(drawn.at(200, 150).r), 0);
        QVERIFY(drawn.at(200, 150).g >= 250);
        QVERIFY(drawn.at(200, 150).b >= 250);
        QVERIFY(static_cast<layers::ImageLayer&>(*layer).Path.empty());
        // A copy of the stack (the batch, the full-size view) draws the same.
        const Bitmap copied = DrawnOnGrey(*layer->Clone());
        QVERIFY(copied.at(200, 150).g >= 250);
        QCOMPARE(int(copied.at(200, 150).r), 0);
        // The selected layer gets the inverted logo with the next edit.
        layers::ImageLayer selected(Bitmap(1, 1), Bitmap(1, 1));
        panel.applyTo(selected);
        QCOMPARE(selected.logo_map_bak.Width, 100);
        QCOMPARE(int(selected.logo_map_bak.at(50, 30).g), 255);
    }

    // A percentage typed beside an opacity slider gives the same 0 … 255 value in every panel (the text
    // panel's 30 % is 76, 70 % is 178).
    void opacityPercentGivesTheSameValueInEveryPanel() {
        DataFolder data;
        ImagePanel images(data.context);
        FramePanel frames(data.context, FrameFolders{});
        for (auto [percent, opacity] : {std::pair{30, 76}, std::pair{70, 178}}) {
            Child<QSpinBox>(&images, "logoOpacityBox")->setValue(percent);
            QCOMPARE(Child<QSlider>(&images, "logoOpacitySlider")->value(), opacity);
            Child<QSpinBox>(&frames, "textureOpacityBox")->setValue(percent);
            QCOMPARE(Child<QSlider>(&frames, "textureOpacitySlider")->value(), opacity);
        }
    }

    // The frame's size relative to the photo goes into the layer and comes back from it; a frame without it
    // stays without it (its design file keeps its bytes).
    void frameRelativeSizeRoundTrips() {
        DataFolder data;
        FramePanel panel(data.context, FrameFolders{});
        auto* check = panel.findChild<QCheckBox*>(QStringLiteral("frameRelativeCheck"));
        auto* size = panel.findChild<QDoubleSpinBox*>(QStringLiteral("frameRelativeSizeBox"));
        QVERIFY(check && size);

        layers::FrameLayer plain(Bitmap(4, 4), Bitmap(4, 4), 0, 0);
        QSignalSpy edits(&panel, &LayerPanel::edited);
        panel.loadLayer(plain);
        QCOMPARE(edits.count(), 0);
        QVERIFY(!check->isChecked());
        auto copy = plain.Clone();
        panel.applyTo(*copy);
        QVERIFY(!static_cast<layers::FrameLayer&>(*copy).relative_size_percent);

        check->setChecked(true);
        size->setValue(3.5);
        QVERIFY(edits.count() >= 2);
        panel.applyTo(*copy);
        QCOMPARE(static_cast<layers::FrameLayer&>(*copy).relative_size_percent, std::optional<double>(3.5));
        panel.resize(panel.sizeHint());
        QVERIFY(panel.grab().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/frame-panel-relative.png")));
        const auto made = panel.makeLayer();
        QCOMPARE(static_cast<layers::FrameLayer&>(*made).relative_size_percent, std::optional<double>(3.5));

        panel.loadLayer(plain);
        QVERIFY(!check->isChecked());
        panel.loadLayer(*copy);
        QVERIFY(check->isChecked());
        QCOMPARE(size->value(), 3.5);
    }

    void loadingALayerChangesNeitherItNorAnythingOnApply() {
        FrameFolderScene data;
        ImagePanel images(data.context);
        layers::ImageLayer image(Bitmap(30, 20), Bitmap(30, 20));
        image.Path = WriteLogo(data.path(QStringLiteral("l.png")), Qt::white, Qt::black).toStdString();
        auto& r = image.image_layer;
        r = {true, 140, 140, 200, 30, true, 25, -0.1, 0.37, false, 11, 12, 13, 0.25, 0.6, true, -7, 3,
             RGBColor(1, 2, 3), true, 33, RGBColor(4, 5, 6)};
        QSignalSpy imageEdits(&images, &LayerPanel::edited);
        images.loadLayer(image);
        QCOMPARE(imageEdits.count(), 0);
        auto copy = image.Clone();
        images.applyTo(*copy);
        QVERIFY(SameImageRecord(static_cast<layers::ImageLayer&>(*copy).image_layer, r));
        QCOMPARE(static_cast<layers::ImageLayer&>(*copy).Path, image.Path);

        const QString texture = data.addTexture(QStringLiteral("wood.png"), Qt::darkYellow);
        FramePanel frames(data.context, data.folders(false));
        layers::FrameLayer frame(Bitmap(4, 4), Bitmap(4, 4), 0, 0);
        frame.Texture_Path = texture.toStdString();
        frame.Frame_Path = data.path(QStringLiteral("p.png")).toStdString();
        auto& f = frame.Frame_layer;
        f.Texture = true;
        f.Frame = true;
        f.Outline = true;
        f.Texture_index = 2;
        f.Frame_index = 1;
        f.OutlineColor = RGBColor(9, 8, 7);
        f.Texture_line_Type = 2;
        f.Texture_line_Size = 40;
        f.Texture_line = true;
        f.Texture_Line_Width = 5;
        f.Texture_line_color = RGBColor(1, 1, 1);
        f.Texture_Opacity = 128;
        f.X = 12;
        f.Y = -4;
        f.Frame_Color = RGBColor(3, 3, 3);
        f.Frame_Opacity = 70;
        f.Frame_High = true;
        f.Frame_Low = false;
        f.Outline_width = 9;
        f.Outline_Frame_width = 15;
        f.Outline_Color1 = RGBColor(10, 0, 0);
        f.Outline_Color2 = RGBColor(0, 10, 0);
        f.Outline_Color3 = RGBColor(0, 0, 10);
        f.frame_index_old = 1;
        f.frame_index_new = 1;
        QSignalSpy frameEdits(&frames, &LayerPanel::edited);
        frames.loadLayer(frame);
        QCOMPARE(frameEdits.count(), 0);
        auto frameCopy = frame.Clone();
        frames.applyTo(*frameCopy);
        const auto& applied = static_cast<layers::FrameLayer&>(*frameCopy);
        QVERIFY(SameFrameRecord(applied.Frame_layer, f));
        QCOMPARE(applied.Texture_Path, frame.Texture_Path);
        QCOMPARE(applied.Frame_Path, frame.Frame_Path);
        QCOMPARE(applied.frame_map.Width, 4);
    }

    void anEmptyPatternFolderSwitchesThePatternOff() {
        FrameFolderScene data;
        data.addTexture(QStringLiteral("stone.png"), Qt::gray);
        // A picture without transparency is no pattern.
        data.addPattern(QStringLiteral("opaque.png"), Qt::blue, false);
        FramePanel panel(data.context, data.folders());
        QSignalSpy built(&panel, &FramePanel::listsBuilt);
        panel.buildLists();
        QVERIFY(built.wait(5000));
        QCOMPARE(panel.textures().size(), 1);
        QVERIFY(panel.patterns().isEmpty());
        auto* pattern = Child<QCheckBox>(&panel, "patternCheck");
        QVERIFY(!pattern->isChecked());
        QVERIFY(!pattern->isEnabled());
        QVERIFY(Child<QCheckBox>(&panel, "outlineCheck")->isChecked());
        QVERIFY(Child<QCheckBox>(&panel, "textureCheck")->isEnabled());
        const auto layer = panel.makeLayer();
        QVERIFY(!static_cast<layers::FrameLayer&>(*layer).Frame_layer.Frame);
    }

    void aDeletedTextureIsReportedOnceAndLeftOut() {
        FrameFolderScene data;
        const QString texture = data.addTexture(QStringLiteral("stone.png"), Qt::gray);
        data.addPattern(QStringLiteral("frame.png"), Qt::darkRed, true);
        FramePanel panel(data.context, data.folders());
        QSignalSpy built(&panel, &FramePanel::listsBuilt);
        panel.buildLists();
        QVERIFY(built.wait(5000));
        QCOMPARE(panel.patterns().size(), 1);
        Child<QCheckBox>(&panel, "textureCheck")->setChecked(true);
        panel.show();
        Save(panel, "frame_panel");
        auto textureOn = [&] { return static_cast<layers::FrameLayer&>(*panel.pendingLayer()).Frame_layer.Texture; };
        QVERIFY(textureOn());

        QSignalSpy problems(&panel, &FramePanel::problemReported);
        QVERIFY(QFile::remove(texture));
        auto* size = Child<QSpinBox>(&panel, "textureSizeBox");
        for (int i = 1; i <= 6; ++i) size->setValue(30 + i);  // a slider or box dragged through six steps
        QCOMPARE(problems.count(), 1);
        QCOMPARE(problems.first().first().toString(), QStringLiteral("The texture picture does not exist."));
        QVERIFY(!textureOn());
        // The pattern part still draws.
        QVERIFY(static_cast<layers::FrameLayer&>(*panel.pendingLayer()).Frame_layer.Frame);

        // A new choice is taken and checked afresh.
        WriteFlatPicture(texture, Qt::gray);
        panel.chooseTexture(texture);
        QVERIFY(PicturesRead(panel));
        QVERIFY(textureOn());
        QCOMPARE(problems.count(), 1);

        // A pattern without transparency is refused with its message and changes nothing.
        const QString opaque = WriteFlatPicture(data.path(QStringLiteral("opaque.png")), Qt::blue);
        panel.choosePattern(opaque);
        QVERIFY(PicturesRead(panel));
        QCOMPARE(problems.count(), 2);
        QCOMPARE(problems.last().first().toString(), QStringLiteral("The chosen frame picture cannot be read."));
        QVERIFY(static_cast<layers::FrameLayer&>(*panel.pendingLayer()).Frame_Path.filename() == "frame.png");
    }

    // The panel does not wait for the remembered logo; a newer choice supersedes a read still running, so
    // the older logo never shows whichever read ends first; a logo that cannot be read says so once.
    void aNewerLogoChoiceSupersedesAnOlderRead() {
        QTemporaryDir dir;
        AppContext context(dir.path().toStdString());
        const QString remembered = WriteLogo(dir.filePath(QStringLiteral("remembered.png")), Qt::green, Qt::green);
        const QString older = WriteLogo(dir.filePath(QStringLiteral("older.png")), Qt::green, Qt::green);
        const QString chosen = WriteLogo(dir.filePath(QStringLiteral("chosen.png")), Qt::red, Qt::red);
        const QString newer = WriteLogo(dir.filePath(QStringLiteral("newer.png")), Qt::blue, Qt::blue);
        context.settings.SetLogoFile(ToFileName(remembered));
        ImagePanel panel(context);
        QVERIFY(panel.readingLogo());
        QVERIFY(panel.logoPath().isEmpty());
        QVERIFY(!panel.logo().empty());  // our own logo meanwhile
        QStringList shown;
        connect(&panel, &LayerPanel::edited, &panel, [&] { shown << panel.logoPath(); });

        QVERIFY(LoadLogo(panel, chosen));
        panel.loadLogoFile(older);
        QVERIFY(LoadLogo(panel, newer));
        QTest::qWait(200);
        QCOMPARE(shown, (QStringList{chosen, newer}));
        QCOMPARE(QString::fromStdString(context.settings.LogoFile()), newer);
        QCOMPARE(MessagesShown(), 0);

        QFile bad(dir.filePath(QStringLiteral("bad.png")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        QVERIFY(!LoadLogo(panel, bad.fileName()));
        QTest::qWait(100);
        QCOMPARE(MessagesShown(), 1);
        QCOMPARE(panel.logoPath(), newer);
    }

    // A texture or pattern read that hangs leaves the panel working; a newer choice or a loaded layer
    // supersedes it, and its late failure is not reported.
    void aSlowTextureOrPatternIsSupersededAndNotReported() {
        QTemporaryDir dir;
        AppContext context(dir.path().toStdString());
        QDir(dir.path()).mkpath(QStringLiteral("t"));
        QDir(dir.path()).mkpath(QStringLiteral("p"));
        WriteFlatPicture(dir.filePath(QStringLiteral("t/stone.png")), Qt::gray, false);
        const QString frame = WriteFlatPicture(dir.filePath(QStringLiteral("p/frame.png")), Qt::darkRed, true);
        FrameFolders folders{{dir.filePath(QStringLiteral("t")).toStdString()},
                             {dir.filePath(QStringLiteral("p")).toStdString()}, {}, {}};
        FramePanel panel(context, folders);
        QSignalSpy built(&panel, &FramePanel::listsBuilt);
        panel.buildLists();
        QVERIFY(built.wait(5000));
        QSignalSpy problems(&panel, &FramePanel::problemReported);
        auto pending = [&] { return static_cast<layers::FrameLayer&>(*panel.pendingLayer()).Texture_Path; };
        auto* picture = Find<QToolButton>(panel, "texturePicture");

        const QString slow = MakePipe(dir.filePath(QStringLiteral("slow.png")));
        panel.chooseTexture(slow);
        QVERIFY(panel.readingPictures());
        const QString brick = WriteFlatPicture(dir.filePath(QStringLiteral("brick.png")), Qt::red, false);
        panel.chooseTexture(brick);
        QVERIFY(PicturesRead(panel));
        QCOMPARE(pending(), ToPath(brick));
        QCOMPARE(picture->accessibleDescription(), QStringLiteral("brick.png"));
        QVERIFY(ReleasePipe(slow));
        QTest::qWait(200);
        QCOMPARE(pending(), ToPath(brick));
        QCOMPARE(problems.count(), 0);

        // A frame layer loaded into the panel wins over a pattern still being read.
        const QString slowPattern = MakePipe(dir.filePath(QStringLiteral("slow-pattern.png")));
        panel.choosePattern(slowPattern);
        QVERIFY(panel.readingPictures());
        layers::FrameLayer layer(Bitmap(4, 4), Bitmap(4, 4), 0, 0);
        layer.Frame_Path = ToPath(frame);
        layer.Texture_Path = ToPath(brick);
        panel.loadLayer(layer);
        QVERIFY(ReleasePipe(slowPattern));
        QVERIFY(PicturesRead(panel));
        QTest::qWait(200);
        QCOMPARE(static_cast<layers::FrameLayer&>(*panel.pendingLayer()).Frame_Path, ToPath(frame));
        QVERIFY(!panel.patterns().contains(slowPattern));
        QCOMPARE(problems.count(), 0);

        // The pipe on its own, not superseded: its failure is reported, once.
        const QString slowLast = MakePipe(dir.filePath(QStringLiteral("slow-last.png")));
        panel.chooseTexture(slowLast);
        QVERIFY(ReleasePipe(slowLast));
        QVERIFY(PicturesRead(panel));
        QTest::qWait(100);
        QCOMPARE(problems.count(), 1);
        QCOMPARE(pending(), ToPath(brick));
    }
};

QTEST_MAIN(LogoPanelsTest)
#include "logo_panels_test.moc"
