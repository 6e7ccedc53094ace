// The text, crop and resize panels as the editor drives them: loading a layer and writing it back, what typed
// entries become, the locks, and the font chosen by name.

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSlider>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "app/editor/crop_panel.h"
#include "app/controls/color_swatch.h"
#include "app/controls/number_field.h"
#include "app/editor/resize_panel.h"
#include "app/editor/text_panel.h"
#include "app/common/message_window.h"
#include "core/layers/crop_layer.h"
#include "core/layers/resize_layer.h"
#include "core/layers/text_layer.h"
#include "core/text/font_library.h"
#include "fixtures/widgets.h"

using namespace lumetra;
using namespace lumetra::app;
using namespace lumetra::app::fixtures;

namespace {

const std::vector<std::string> kFonts{"DejaVu Sans", "DejaVu Serif", "Liberation Sans", "Liberation Serif"};

// Types into a field as a user would and finishes with Return.
void Type(QWidget* field, const QString& text) {
    field->setFocus();
    QLineEdit* edit = qobject_cast<QLineEdit*>(field);
    if (!edit) edit = field->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// A field kept out of sight (the text's X and Y) is given its entry directly.
void Enter(NumberField* field, const QString& text) {
    field->findChild<QLineEdit*>()->setText(text);
    emit field->editingFinished();
}

// The message the panel opened, closed again; empty when none is open.
QString TakeMessage(QWidget* panel) {
    QString text;
    for (MessageWindow* w : panel->findChildren<MessageWindow*>()) {
        if (!w->isVisible()) continue;
        text = w->shownLines().join(QLatin1Char('\r'));
        w->close();
    }
    QApplication::processEvents();  // lets the closed window go (a test driver, not the program)
    return text;
}

void ExpectSameText(const layers::TMyTEXT_LAYER& a, const layers::TMyTEXT_LAYER& b) {
#define SAME(f) QCOMPARE(a.f, b.f)
    SAME(opacity); SAME(rotate); SAME(isTile); SAME(tile_space); SAME(X); SAME(Y); SAME(autosize);
    SAME(true_width); SAME(add_textwidth); SAME(add_textheight); SAME(text_ratio_x); SAME(text_ratio_y);
    SAME(isBold); SAME(isItalic); SAME(isUnderline); SAME(is90); SAME(isLeft); SAME(isCenter); SAME(isRight);
    SAME(FontIndex); SAME(FontWidth); SAME(FontHeight); SAME(line_number); SAME(FontColor); SAME(FontLock);
    SAME(isShadow); SAME(ShadowColor); SAME(ShadowDic); SAME(ShadowSoft); SAME(BackOpen); SAME(BackColor);
#undef SAME
}

// A text layer with no field at its panel default.
layers::TextLayer UnusualText() {
    layers::TMyTEXT_LAYER r;
    r.opacity = 200; r.rotate = 33; r.isTile = true; r.tile_space = 77; r.X = -0.25; r.Y = 1.2345678;
    r.autosize = false; r.true_width = 11; r.add_textwidth = 12; r.add_textheight = 13; r.text_ratio_x = 0.3;
    r.text_ratio_y = 0.7; r.isBold = true; r.isItalic = true; r.isUnderline = true; r.is90 = true;
    r.isLeft = false; r.isCenter = true; r.isRight = true; r.FontIndex = 2; r.FontWidth = 31; r.FontHeight = 57;
    r.line_number = 44; r.FontColor = RGBColor(10, 20, 30); r.FontLock = true; r.isShadow = true;
    r.ShadowColor = RGBColor(40, 50, 60); r.ShadowDic = -9; r.ShadowSoft = 4; r.BackOpen = true;
    r.BackColor = RGBColor(70, 80, 90);
    layers::TextLayer layer({"first", "", "third \u00A9"}, r);
    layer.Fontname = "Liberation Sans";
    return layer;
}

}  // namespace

class PanelsTest : public QObject {
    Q_OBJECT
private slots:
    void textLayerRoundTripsWithoutChangeAndLoadingReportsNothing() {
        TextPanel panel(kFonts);
        panel.show();
        const layers::TextLayer original = UnusualText();
        QSignalSpy edited(&panel, &LayerPanel::edited);
        panel.loadLayer(original);
        QCOMPARE(edited.count(), 0);
        QCOMPARE(Child<QComboBox>(&panel, "fontList")->currentText(), QStringLiteral("Liberation Sans"));
        QVERIFY(!Child<QWidget>(&panel, "centerButton")->isVisible());  // tiled: no position buttons

        // Written into a layer that differs everywhere: every setting the panel shows comes back as it was,
        // what the target's own last draw measured stays.
        layers::TextLayer target({"other"}, layers::TMyTEXT_LAYER{});
        target.text_layer.true_width = 11;
        target.text_layer.add_textwidth = 12;
        target.text_layer.add_textheight = 13;
        panel.applyTo(target);
        ExpectSameText(target.text_layer, original.text_layer);
        QCOMPARE(target.text, original.text);
        QCOMPARE(target.Fontname, original.Fontname);

        // The add button's layer holds the same settings, with nothing measured yet.
        auto made = panel.makeLayer();
        auto& t = static_cast<layers::TextLayer&>(*made);
        QCOMPARE(t.text_layer.add_textwidth, 0);
        t.text_layer.true_width = 11, t.text_layer.add_textwidth = 12, t.text_layer.add_textheight = 13;
        ExpectSameText(t.text_layer, original.text_layer);
    }

    void aDesignsFontIsChosenByNameOnAnotherFontOrder() {
        // Made where Liberation Sans was item 0; here it is item 2.
        TextPanel panel(kFonts);
        layers::TextLayer layer = UnusualText();
        layer.text_layer.FontIndex = 0;
        panel.loadLayer(layer);
        auto* fonts = Child<QComboBox>(&panel, "fontList");
        QCOMPARE(fonts->currentText(), QStringLiteral("Liberation Sans"));
        layers::TextLayer target({}, {});
        panel.applyTo(target);
        QCOMPARE(target.Fontname, std::string("Liberation Sans"));
        QCOMPARE(target.text_layer.FontIndex, 2);

        // A face not installed here is shown by its name and kept, with its stored position.
        layer.Fontname = "Gill Sans";
        layer.text_layer.FontIndex = 7;
        panel.loadLayer(layer);
        QCOMPARE(fonts->currentText(), QStringLiteral("Gill Sans"));
        QCOMPARE(fonts->count(), int(kFonts.size()) + 1);
        panel.applyTo(target);
        QCOMPARE(target.Fontname, std::string("Gill Sans"));
        QCOMPARE(target.text_layer.FontIndex, 7);

        // Choosing an installed face replaces it; the list is this machine's again.
        QSignalSpy edited(&panel, &LayerPanel::edited);
        fonts->setCurrentIndex(2);
        emit fonts->activated(2);
        QCOMPARE(edited.count(), 1);
        QCOMPARE(fonts->count(), int(kFonts.size()));
        QCOMPARE(panel.fontName(), std::string("DejaVu Serif"));
        QCOMPARE(panel.settings().FontIndex, 1);
    }

    void typedEntriesGiveTheirMessagesAndReplacementsWhenEditingFinishes() {
        TextPanel panel(kFonts);
        panel.show();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        auto* width = Child<NumberField>(&panel, "charWidthField");
        auto* height = Child<NumberField>(&panel, "cellHeightField");
        auto* rows = Child<NumberField>(&panel, "rowSpacingField");
        QSignalSpy edited(&panel, &LayerPanel::edited);

        // Nothing happens while typing; the entry counts when editing finishes.
        width->setFocus();
        width->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(width, QStringLiteral("ab"));
        QCOMPARE(edited.count(), 0);
        QCOMPARE(TakeMessage(&panel), QString());

        const struct {
            NumberField* field;
            const char* typed;
            const char* message;
            const char* shown;
        } cases[] = {
            {width, "abc", "The text size must be a whole number.", "35"},
            {width, "1500", "", "1000"},
            {height, "2500", "", "2000"},
            {height, "x", "The text size must be a whole number.", "35"},
            {rows, "abc", "The row spacing must be a whole number.", "35"},
            {rows, "12", "", "12"},
        };
        for (const auto& c : cases) {
            Type(c.field, QString::fromUtf8(c.typed));
            QCOMPARE(TakeMessage(&panel), QString::fromUtf8(c.message));
            QCOMPARE(c.field->text(), QString::fromUtf8(c.shown));
        }
        QCOMPARE(panel.settings().FontWidth, 1000);
        QCOMPARE(panel.settings().FontHeight, 35);
        QCOMPARE(panel.settings().line_number, 12);

        // The text's centre: out of reach is brought back, not a number is answered.
        auto* x = Child<NumberField>(&panel, "xField");
        Enter(x, QStringLiteral("200"));
        QCOMPARE(x->text(), QStringLiteral("150"));
        QCOMPARE(panel.settings().X, 1.5);
        Enter(x, QStringLiteral("-80"));
        QCOMPARE(panel.settings().X, -0.5);
        Enter(x, QStringLiteral("abc"));
        QCOMPARE(TakeMessage(&panel), QStringLiteral("This field takes whole numbers only."));
        QCOMPARE(x->text(), QStringLiteral("90"));
        QCOMPARE(panel.settings().X, 0.9);

        // The size list sets both size fields with one change.
        edited.clear();
        auto* sizes = Child<QComboBox>(&panel, "sizeList");
        sizes->setCurrentIndex(sizes->findText(QStringLiteral("48")));
        emit sizes->textActivated(QStringLiteral("48"));
        QCOMPARE(edited.count(), 1);
        QCOMPARE(width->text(), QStringLiteral("48"));
        QCOMPARE(height->text(), QStringLiteral("96"));
    }

    void tilingAndThePositionButtons() {
        TextPanel panel(kFonts);
        panel.show();
        PanelPhoto photo;
        photo.width = 4000, photo.height = 3000, photo.previewWidth = 400, photo.previewHeight = 300;
        panel.setPhoto(photo);
        layers::LayerMeasurements m;
        m.panel_box = layers::BoxSize{100, 40};
        m.drawn_size = layers::BoxSize{100, 40};
        panel.showMeasurements(m);
        QSignalSpy edited(&panel, &LayerPanel::edited);

        auto* top_left = Child<QToolButton>(&panel, "topLeftButton");
        top_left->click();
        QCOMPARE(edited.count(), 1);
        QCOMPARE(panel.settings().X, 50.0 / 400);
        QCOMPARE(panel.settings().Y, 20.0 / 300);
        top_left->click();  // the same place again: nothing to redraw
        QCOMPARE(edited.count(), 1);
        // A text placed by a button follows its new size.
        m.panel_box = layers::BoxSize{200, 60};
        m.drawn_size = layers::BoxSize{200, 60};
        panel.showMeasurements(m);
        QCOMPARE(edited.count(), 2);
        QCOMPARE(panel.settings().X, 100.0 / 400);
        // Dragging ends the preset, within the fields' reach.
        panel.setPosition(QPointF(3, -2));
        QCOMPARE(panel.positionPreset(), editor::PositionPreset::kNone);
        QCOMPARE(*panel.position(), QPointF(1.5, -0.5));

        Child<QRadioButton>(&panel, "tileRadio")->click();
        QVERIFY(!top_left->isVisible());
        QVERIFY(Child<QSlider>(&panel, "tileSpacingSlider")->isVisible());
        QVERIFY(panel.settings().isTile);
        QCOMPARE(*panel.position(), QPointF(-0.5, -0.5));
        Child<QRadioButton>(&panel, "singleRadio")->click();
        QVERIFY(top_left->isVisible());
        QVERIFY(!panel.settings().isTile);
        QCOMPARE(*panel.position(), QPointF(0, 0));
        // Checked without a click (the accessibility toggle action): the choice still counts.
        Child<QRadioButton>(&panel, "tileRadio")->toggle();
        QVERIFY(panel.settings().isTile);
        QCOMPARE(*panel.position(), QPointF(-0.5, -0.5));
        Child<QRadioButton>(&panel, "singleRadio")->toggle();
        QVERIFY(!panel.settings().isTile);

        // Auto-size takes its ratios from what was drawn: 200 of 400 wide, 60 high.
        auto* auto_size = Child<QCheckBox>(&panel, "autoSizeCheck");
        auto_size->setChecked(false);
        auto_size->setChecked(true);
        QCOMPARE(panel.settings().text_ratio_x, 0.5);
        QCOMPARE(panel.settings().text_ratio_y, 0.3);
    }

    void measuringAfterAChangeSettlesAndKeepsAPresetInItsCorner() {
        // The editor's round: an edit, a composition that measures, the measurement back to the panel.
        text::FontLibrary fonts;
        layers::RenderContext ctx;
        ctx.fonts = &fonts;
        TextPanel panel(fonts.Families());
        PanelPhoto photo;
        photo.width = 4000, photo.height = 3000, photo.previewWidth = 400, photo.previewHeight = 300;
        panel.setPhoto(photo);
        QSignalSpy edited(&panel, &LayerPanel::edited);
        layers::TextLayer last({}, {});
        int compositions = 0;
        auto compose_until_settled = [&] {
            for (int round = 0; round < 5; ++round) {
                const int before = edited.count();
                auto pending = panel.pendingLayer();
                const layers::DrawResult r = pending->Draw(Bitmap(400, 300), {0.1, 0.1}, ctx);
                ++compositions;
                panel.showMeasurements(r.measured);
                last.text_layer = static_cast<layers::TextLayer&>(*pending).text_layer;
                last.KeepMeasurements(r.measured);
                if (edited.count() == before) return true;
            }
            return false;
        };
        // Auto-size is on at the start: the first measurement gives its ratios, then nothing moves.
        QVERIFY(compose_until_settled());
        QVERIFY(panel.settings().text_ratio_x > 0);
        QCOMPARE(panel.settings().text_ratio_x, double(last.text_layer.add_textwidth) / 400);

        Child<QToolButton>(&panel, "bottomRightButton")->click();
        QVERIFY(compose_until_settled());
        const auto at_corner = [&] {
            auto pending = panel.pendingLayer();
            const auto& t = static_cast<layers::TextLayer&>(*pending);
            const layers::BoxSize box = t.MeasureBox(400, 300, {0.1, 0.1}, ctx);
            return std::abs(t.text_layer.X * 400 + box.width / 2.0 - 400) < 1e-9 &&
                   std::abs(t.text_layer.Y * 300 + box.height / 2.0 - 300) < 1e-9;
        };
        QVERIFY(at_corner());
        // A longer text is measured anew and the box moves to stay in the corner.
        Child<QTextEdit>(&panel, "textEdit")->setPlainText(QStringLiteral("A much longer line of text\nand two"));
        QVERIFY(compose_until_settled());
        QVERIFY(at_corner());
        QVERIFY(compositions < 10);
    }

    void menusColorsAndTheSampleBox() {
        TextPanel panel(kFonts);
        panel.show();
        auto* exif = Child<QToolButton>(&panel, "exifMenuButton");
        QVERIFY(!exif->isEnabled());
        PanelPhoto photo;
        photo.hasExif = true;
        panel.setPhoto(photo);
        QVERIFY(exif->isEnabled());
        photo.hasExif = false;
        panel.setPhoto(photo);
        QVERIFY(!exif->isEnabled());

        auto* text = Child<QTextEdit>(&panel, "textEdit");
        text->setPlainText(QStringLiteral("Shot  at"));
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(5);
        text->setTextCursor(cursor);
        Child<QToolButton>(&panel, "fileInfoMenuButton")->menu()->actions().at(0)->trigger();
        QCOMPARE(panel.lines(), (std::vector<std::string>{"Shot </%NAME*\\> at"}));
        Child<QToolButton>(&panel, "symbolMenuButton")->menu()->actions().at(2)->trigger();
        QCOMPARE(panel.lines(), (std::vector<std::string>{"Shot </%NAME*\\>\u2122 at"}));
        text->clear();
        QVERIFY(!panel.pendingLayer());  // an empty text box previews nothing
        text->setPlainText(QStringLiteral("a\nb\u00A0c"));  // a no-break space stays one
        QVERIFY(panel.pendingLayer());
        QCOMPARE(panel.lines(), (std::vector<std::string>{"a", "b\u00A0c"}));

        // The colour dialog: Cancel leaves the swatch, OK takes the colour.
        auto* swatch = Child<ColorSwatch>(&panel, "fontColorSwatch");
        swatch->click();
        QVERIFY(swatch->dialog());
        swatch->dialog()->setCurrentColor(Qt::red);
        swatch->dialog()->reject();
        QCOMPARE(panel.settings().FontColor, RGBColor(0, 0, 0));
        swatch->click();
        swatch->dialog()->setCurrentColor(QColor(1, 2, 3));
        swatch->dialog()->accept();
        QCOMPARE(panel.settings().FontColor, RGBColor(1, 2, 3));
        QCOMPARE(text->palette().color(QPalette::Text), QColor(1, 2, 3));

        // Alignment buttons: one down at a time, or none (left).
        auto* centre = Child<QToolButton>(&panel, "alignCenterButton");
        auto* right = Child<QToolButton>(&panel, "alignRightButton");
        centre->click();
        QVERIFY(panel.settings().isCenter && !panel.settings().isLeft && !panel.settings().isRight);
        right->click();
        QVERIFY(panel.settings().isRight && !panel.settings().isCenter);
        right->click();
        QVERIFY(!panel.settings().isLeft && !panel.settings().isCenter && !panel.settings().isRight);
        QCOMPARE(layers::AlignmentOf(panel.settings()), layers::TextAlignment::kLeft);

        // A style is one change, also for the sample box that shows it.
        QSignalSpy edited(&panel, &LayerPanel::edited);
        Child<QToolButton>(&panel, "boldButton")->click();
        QCOMPARE(edited.count(), 1);
        QVERIFY(panel.settings().isBold && text->font().bold());

        // Opacity in percent moves the slider.
        Child<QSpinBox>(&panel, "opacityPercent")->setValue(50);
        QCOMPARE(panel.settings().opacity, 127);
        QVERIFY(QDir().mkpath(QStringLiteral(LUMETRA_SCREENSHOT_DIR)));
        QVERIFY(panel.grab().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/text-panel.png")));
    }

    void cropPanel() {
        CropPanel panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        PanelPhoto photo;
        photo.width = 4000, photo.height = 3000, photo.previewWidth = 400, photo.previewHeight = 300;
        panel.setPhoto(photo);
        QImage composed(400, 300, QImage::Format_RGB888);
        {
            QPainter p(&composed);
            QLinearGradient g(0, 0, 400, 300);
            g.setColorAt(0, Qt::darkBlue);
            g.setColorAt(1, Qt::yellow);
            p.fillRect(composed.rect(), g);
        }
        panel.showComposed(composed);
        auto* left = Child<NumberField>(&panel, "cropLeftEdit");
        QSignalSpy edited(&panel, &LayerPanel::edited);

        Type(left, QStringLiteral("90"));  // past the right edge at 80
        QCOMPARE(panel.percent().left, 80.0);
        Type(left, QStringLiteral("abc"));
        QCOMPARE(TakeMessage(&panel), QStringLiteral("This field takes whole numbers only."));
        QCOMPARE(left->text(), QStringLiteral("1.0"));
        QCOMPARE(panel.percent().left, 1.0);
        // With the proportion kept, the bottom follows (400 × 300: 280 wide → 210 high from the top at 60).
        Child<QCheckBox>(&panel, "cropKeepProportionCheck")->setChecked(true);
        QVERIFY(panel.lockOn());
        Type(left, QStringLiteral("10"));
        QCOMPARE(panel.percent().bottom, 90.0);
        QCOMPARE(Child<NumberField>(&panel, "cropBottomEdit")->text(), QStringLiteral("90.0"));

        // The canvas's drags: the fields show them and the editor hears of them.
        edited.clear();
        panel.setPercent({30, 20, 60, 80});
        QCOMPARE(edited.count(), 1);
        QCOMPARE(left->text(), QStringLiteral("30.0"));

        // A mode checked without a click (the accessibility toggle action) counts too.
        Child<QRadioButton>(&panel, "cropPixelModeRadio")->toggle();
        QVERIFY(!panel.percentMode());
        Child<QRadioButton>(&panel, "cropPercentModeRadio")->toggle();
        QVERIFY(panel.percentMode());

        // Pixel mode: whole numbers only; a bad entry keeps the last good value.
        Child<QRadioButton>(&panel, "cropPixelModeRadio")->click();
        QVERIFY(!panel.percentMode());
        QCOMPARE(panel.pixels(), (editor::CropPixels{400, 300, 3600, 2700}));  // from the photo's full size
        auto* right_px = Child<NumberField>(&panel, "cropRightPixelsEdit");
        Type(right_px, QStringLiteral("12.5"));
        QCOMPARE(TakeMessage(&panel), QStringLiteral("This field takes whole numbers only."));
        QCOMPARE(right_px->text(), QStringLiteral("3600"));
        Child<QCheckBox>(&panel, "cropConstrainCheck")->setChecked(true);
        Type(right_px, QStringLiteral("1200"));  // 800 wide at 4 : 3 → 600 high
        QCOMPARE(panel.pixels(), (editor::CropPixels{400, 300, 1200, 900}));
        QCOMPARE(Child<QLabel>(&panel, "cropSizeLabel")->text(),
                 QStringLiteral("[Size:800*600]   Proportion 1:0.75"));
        QVERIFY(!Child<QLabel>(&panel, "cropView")->pixmap().isNull());

        // The layer made, loaded elsewhere and written back unchanged, without a report.
        QSignalSpy added(&panel, &LayerPanel::addRequested);
        Child<QPushButton>(&panel, "addCropButton")->click();
        QCOMPARE(added.count(), 1);
        auto made = panel.makeLayer();
        const auto& crop = static_cast<const layers::CropLayer&>(*made).Crop_layer;
        QVERIFY(crop.Mode_pels && !crop.Mode_Bfb && crop.lock);
        QCOMPARE(crop.trim_x1_old, 1200);

        layers::CropLayer original(5, 6, 70, 80, 1.5, 2.25, 97.125, 98);
        original.Crop_layer.Mode_Bfb = true;
        original.Crop_layer.lock = true;
        CropPanel other;
        QSignalSpy other_edited(&other, &LayerPanel::edited);
        other.loadLayer(original);
        QCOMPARE(other_edited.count(), 0);
        layers::CropLayer target(0, 0, 0, 0, 0, 0, 0, 0);
        other.applyTo(target);
        const layers::TMyCrop_LAYER &a = target.Crop_layer, &b = original.Crop_layer;
        QCOMPARE(a.Mode_pels, b.Mode_pels);
        QCOMPARE(a.Mode_Bfb, b.Mode_Bfb);
        QCOMPARE(a.lock, b.lock);
        QCOMPARE(a.rect_x, b.rect_x);
        QCOMPARE(a.rect_y, b.rect_y);
        QCOMPARE(a.rect_x1, b.rect_x1);
        QCOMPARE(a.rect_y1, b.rect_y1);
        QCOMPARE(a.trim_x_old, b.trim_x_old);
        QCOMPARE(a.trim_y_old, b.trim_y_old);
        QCOMPARE(a.trim_x1_old, b.trim_x1_old);
        QCOMPARE(a.trim_y1_old, b.trim_y1_old);

        // Reset: percentage mode, 10 … 90 %.
        Child<QPushButton>(&panel, "cropResetButton")->click();
        QVERIFY(panel.percentMode());
        QCOMPARE(panel.percent(), (editor::CropPercent{10, 10, 90, 90}));
        QVERIFY(panel.grab().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/crop-panel.png")));
    }

    void resizePanel() {
        ResizePanel panel;
        panel.show();
        PanelPhoto photo;
        photo.width = 1500, photo.height = 1000, photo.previewWidth = 750, photo.previewHeight = 500;
        panel.setPhoto(photo);
        auto* width = Child<QSpinBox>(&panel, "resizeWidthSpin");
        auto* height = Child<QSpinBox>(&panel, "resizeHeightSpin");
        auto* lock = Child<QCheckBox>(&panel, "resizeConstrainCheck");
        QVERIFY(lock->isChecked());
        QCOMPARE(lock->text(), QStringLiteral("Constrain Proportion  1:1.50"));
        QCOMPARE(Child<QLabel>(&panel, "sourceAspectLabel")->text(), QStringLiteral("1.50 : 1"));

        // The lock: the height follows at 1.5 : 1, within its own cap; without it, it stays.
        const struct {
            bool locked;
            bool set_width;
            int typed;
            int width, height;
        } cases[] = {
            {true, true, 900, 900, 600},   {true, false, 400, 600, 400}, {true, true, 9000, 8888, 5925},
            {true, false, 7000, 8888, 6666}, {false, true, 300, 300, 6666},
        };
        for (const auto& c : cases) {
            lock->setChecked(c.locked);
            (c.set_width ? width : height)->setValue(c.typed);
            QCOMPARE(panel.state().pic_width, std::optional<int32_t>(c.width));
            QCOMPARE(panel.state().pic_height, std::optional<int32_t>(c.height));
            QCOMPARE(width->value(), c.width);
            QCOMPARE(height->value(), c.height);
        }
        QCOMPARE(lock->text(), QStringLiteral("Constrain Proportion"));

        auto* list = Child<QComboBox>(&panel, "commonResolutionList");
        const int hdtv = list->findText(QStringLiteral("HDTV, 1280 x 720"));
        list->setCurrentIndex(hdtv);
        emit list->activated(hdtv);
        QCOMPARE(width->value(), 1280);
        QCOMPARE(height->value(), 720);

        // Percentages: the height follows the width while the box is checked.
        Child<QRadioButton>(&panel, "resizePercentModeRadio")->click();
        QVERIFY(!panel.state().pixel_mode);
        Child<QSpinBox>(&panel, "resizeWidthPercentSpin")->setValue(50);
        QCOMPARE(panel.state().height_percent, 50);

        // Add: nothing to change gives the message and no layer.
        QSignalSpy added(&panel, &LayerPanel::addRequested);
        auto* reset = Child<QPushButton>(&panel, "resizeResetButton");
        reset->click();
        auto* ok = Child<QPushButton>(&panel, "addResizeButton");
        ok->click();
        QCOMPARE(TakeMessage(&panel), QStringLiteral("The size is unchanged. Enter a new size first."));
        QCOMPARE(added.count(), 0);
        Child<QSpinBox>(&panel, "resizeWidthPercentSpin")->setValue(50);
        auto* filter = Child<QComboBox>(&panel, "resizeFilterList");
        filter->setCurrentIndex(1);
        emit filter->activated(1);
        ok->click();
        QCOMPARE(added.count(), 1);
        auto made = panel.makeLayer();
        auto& layer = static_cast<layers::ResizeLayer&>(*made);
        QCOMPARE(layer.Resize_layer.width, -1);
        QCOMPARE(layer.Resize_layer.smooth, 1);
        QVERIFY(layer.panel_state == panel.state());

        // Loaded into another panel and written back: unchanged, and nothing reported.
        ResizePanel other;
        QSignalSpy other_edited(&other, &LayerPanel::edited);
        other.loadLayer(layer);
        QCOMPARE(other_edited.count(), 0);
        QVERIFY(other.state() == panel.state());
        layers::ResizeLayer target;
        target.panel_state = layers::ResizePanelState{};
        other.applyTo(target);
        QCOMPARE(target.Resize_layer.width, layer.Resize_layer.width);
        QCOMPARE(target.Resize_layer.height, layer.Resize_layer.height);
        QCOMPARE(target.Resize_layer.lock, layer.Resize_layer.lock);
        QCOMPARE(target.Resize_layer.smooth, layer.Resize_layer.smooth);
        QVERIFY(target.panel_state == layer.panel_state);
        QVERIFY(panel.grab().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/resize-panel.png")));
    }

    void resizePanelProportionalModes() {
        ResizePanel panel;
        panel.show();
        PanelPhoto photo;
        photo.width = 4000, photo.height = 3000, photo.previewWidth = 800, photo.previewHeight = 600;
        panel.setPhoto(photo);
        QSignalSpy edited(&panel, &LayerPanel::edited);
        // Keep proportions starts as a photographer would: long side, never enlarged, resized first.
        Child<QRadioButton>(&panel, "resizeProportionalModeRadio")->click();
        QCOMPARE(panel.state().mode, layers::ResizeMode::kLongSide);
        QVERIFY(panel.state().never_enlarge);
        QVERIFY(panel.state().resize_first);
        QVERIFY(Child<QLabel>(&panel, "resizeOrderLabel")->text().contains(QStringLiteral("resized first")));
        QVERIFY(!Child<QSpinBox>(&panel, "resizeWidthSpin")->isEnabled());
        Child<QSpinBox>(&panel, "resizeTargetSpin")->setValue(2048);
        QCOMPARE(panel.state().side, 2048);
        auto* modes = Child<QComboBox>(&panel, "resizeProportionalList");
        modes->setCurrentIndex(2);
        emit modes->activated(2);  // fit inside
        QCOMPARE(panel.state().mode, layers::ResizeMode::kFitInside);
        QVERIFY(Child<QSpinBox>(&panel, "resizeTargetHeightSpin")->isVisible());
        Child<QCheckBox>(&panel, "resizeFirstCheck")->setChecked(false);
        QVERIFY(Child<QLabel>(&panel, "resizeOrderLabel")->text().contains(QStringLiteral("where it stands")));
        QVERIFY(edited.count() >= 4);

        // The layer: a box record with the lock, and the panel with the mode; loaded back unchanged.
        auto made = panel.makeLayer();
        auto& layer = static_cast<layers::ResizeLayer&>(*made);
        QCOMPARE(layer.Resize_layer.width, 1600);
        QCOMPARE(layer.Resize_layer.height, 1200);
        QVERIFY(layer.Resize_layer.lock);
        ResizePanel other;
        other.loadLayer(layer);
        QVERIFY(other.state() == panel.state());
        QVERIFY(Child<QRadioButton>(&other, "resizeProportionalModeRadio")->isChecked());
        // Back to the pixel fields: the old behaviour, the additions' checks kept as they were set.
        Child<QRadioButton>(&panel, "resizePixelModeRadio")->click();
        QCOMPARE(panel.state().mode, layers::ResizeMode::kPanel);
        QVERIFY(panel.state().pixel_mode);
        QVERIFY(panel.grab().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/resize-panel-proportional.png")));
    }

    void anchoredText() {
        TextPanel text(kFonts);
        text.show();
        PanelPhoto photo;
        photo.width = 1600, photo.height = 1000, photo.previewWidth = 800, photo.previewHeight = 500;
        text.setPhoto(photo);
        QSignalSpy edited(&text, &LayerPanel::edited);
        auto* anchored = Child<QCheckBox>(&text, "anchoredCheck");
        anchored->click();
        QVERIFY(!Child<QWidget>(&text, "anchorMarginSpin")->isHidden());
        Child<QToolButton>(&text, "topLeftButton")->click();
        auto made = text.makeLayer();
        auto& t = static_cast<layers::TextLayer&>(*made);
        QVERIFY(t.anchored);
        QCOMPARE(t.anchored->anchor, layers::Anchor::kTopLeft);
        QCOMPARE(t.anchored->size_percent, 5.0);
        QVERIFY(Child<QToolButton>(&text, "topLeftButton")->isChecked());
        // A drag moves the margin, not the anchor: the centre dropped 40 preview pixels further in on both axes
        // of a 100 × 20 box gives 40 / 500 = 8 % more.
        layers::LayerMeasurements measured;
        measured.panel_box = layers::BoxSize{100, 20};
        text.showMeasurements(measured);
        const QPointF centre = *text.position();
        text.setPosition(centre + QPointF(40.0 / 800, 40.0 / 500));
        auto moved = text.makeLayer();
        QCOMPARE(static_cast<layers::TextLayer&>(*moved).anchored->anchor, layers::Anchor::kTopLeft);
        QVERIFY(std::abs(static_cast<layers::TextLayer&>(*moved).anchored->margin_percent - 11.0) < 0.2);
        QVERIFY(edited.count() >= 3);
        // Loading a layer without it turns it off; one with it shows it, without reporting.
        TextPanel other(kFonts);
        QSignalSpy other_edited(&other, &LayerPanel::edited);
        other.loadLayer(*moved);
        QCOMPARE(other_edited.count(), 0);
        QVERIFY(Child<QCheckBox>(&other, "anchoredCheck")->isChecked());
        layers::TextLayer plain({"x"}, layers::TMyTEXT_LAYER{});
        other.applyTo(plain);
        QVERIFY(plain.anchored == static_cast<layers::TextLayer&>(*moved).anchored);

        QVERIFY(text.grab().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/text-panel-anchored.png")));
    }

    void automaticAnchorAndColor() {
        TextPanel text(kFonts);
        text.show();
        PanelPhoto photo;
        photo.width = 1600, photo.height = 1000, photo.previewWidth = 800, photo.previewHeight = 500;
        text.setPhoto(photo);
        auto* automatic = Child<QCheckBox>(&text, "autoAnchorCheck");
        auto* color = Child<QCheckBox>(&text, "autoColourCheck");
        QVERIFY(!automatic->isEnabled() && !color->isEnabled());  // only for anchored text
        Child<QCheckBox>(&text, "anchoredCheck")->click();
        automatic->click();
        const auto placed = [&text] { return *static_cast<layers::TextLayer&>(*text.makeLayer()).anchored; };
        QCOMPARE(placed().auto_anchors, layers::kCornerAnchors);
        QCOMPARE(placed().anchor, layers::Anchor::kBottomRight);
        // The ticked anchors are the ones it may choose; the last one cannot be unticked.
        Child<QCheckBox>(&text, "allowAnchor_bottom-right")->click();
        Child<QCheckBox>(&text, "allowAnchor_centre")->click();
        QCOMPARE(placed().auto_anchors, layers::AnchorSet(layers::kCornerAnchors & ~layers::AnchorBit(layers::Anchor::kBottomRight)) |
                                            layers::AnchorBit(layers::Anchor::kCentre));
        for (const char* name : {"allowAnchor_top-left", "allowAnchor_top-right", "allowAnchor_bottom-left",
                                 "allowAnchor_centre"})
            Child<QCheckBox>(&text, name)->click();
        QCOMPARE(placed().auto_anchors, layers::AnchorBit(layers::Anchor::kCentre));
        QVERIFY(Child<QCheckBox>(&text, "allowAnchor_centre")->isChecked());
        Child<QCheckBox>(&text, "allowAnchor_top-right")->click();

        color->click();
        QCOMPARE(placed().auto_color, layers::AutoColor{});
        QVERIFY(Child<QWidget>(&text, "darkColourSwatch")->isEnabled());

        // The preview's draw reports the anchor it chose: the panel says so and the canvas handle sits there.
        layers::LayerMeasurements measured;
        measured.panel_box = layers::BoxSize{100, 20};
        measured.chosen_anchor = int(layers::Anchor::kTopRight);
        text.showMeasurements(measured);
        QVERIFY(Child<QLabel>(&text, "chosenAnchorLabel")->text().contains(QStringLiteral("top-right")));
        const QPointF centre = *text.position();
        QVERIFY(centre.x() > 0.8 && centre.y() < 0.2);

        // Loaded into another panel and applied back, the choices stay.
        TextPanel other(kFonts);
        QSignalSpy other_edited(&other, &LayerPanel::edited);
        auto made = text.makeLayer();
        other.loadLayer(*made);
        QCOMPARE(other_edited.count(), 0);
        QVERIFY(Child<QCheckBox>(&other, "autoAnchorCheck")->isChecked());
        QVERIFY(Child<QCheckBox>(&other, "autoColourCheck")->isChecked());
        layers::TextLayer plain({"x"}, layers::TMyTEXT_LAYER{});
        other.applyTo(plain);
        QVERIFY(plain.anchored == static_cast<layers::TextLayer&>(*made).anchored);
        // Off again, nothing of them is left in the layer.
        automatic->click();
        color->click();
        QCOMPARE(placed().auto_anchors, layers::AnchorSet(0));
        QVERIFY(!placed().auto_color);

        automatic->click();
        color->click();
        text.showMeasurements(measured);
        QTest::qWait(1);  // the layout takes the label's new text
        QVERIFY(text.grab().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/text-panel-auto.png")));
        QVERIFY(Child<QWidget>(&text, "anchorControls")->grab().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/anchor-controls-auto.png")));
    }
};

QTEST_MAIN(PanelsTest)
#include "panels_test.moc"
