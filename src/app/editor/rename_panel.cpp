/*
 * Builds the rename panel's controls and keeps them in step with a RenameLayer. Each change of
 * pattern, counter mode, start, step or case goes through settingsChanged, which shows any pattern
 * problem, rebuilds the old/new list from currentLayer over the photos' file names, and emits
 * edited only when the pattern is usable. The counter start lives in start_ as a number in either
 * mode; showStart writes it into start_edit_, and validateStart reads the box back, resetting a
 * wrong entry to 0 with a message. loadLayer and applyTo copy between the widgets and a kNameLayer
 * layer, ignoring any other kind.
 */
#include "app/editor/rename_panel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/editor/rename_model.h"
#include "app/common/message_window.h"
#include "core/batch/batch_run.h"

namespace lumetra::app {

namespace {

const char* const kInvalidDigit = "         Please import a valid digit.";
const char* const kInvalidLetter = "         Please import an alphabet.";

// Accepts only upper-case A to Z, so callers upper-case the text first; an empty string passes.
bool OnlyLetters(const QString& text) {
    for (QChar c : text)
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) return false;
    return true;
}

}  // namespace

RenamePanel::RenamePanel(const batch::PhotoList& photos, QWidget* parent) : LayerPanel(parent), photos_(photos) {
    setObjectName(QStringLiteral("renamePanel"));
    auto* layout = new QVBoxLayout(this);

    auto* pattern_row = new QFormLayout;
    pattern_ = new QLineEdit(this);
    pattern_->setObjectName(QStringLiteral("renamePatternEdit"));
    pattern_->setAccessibleName(tr("Rename box:"));
    pattern_row->addRow(tr("Rename box:"), pattern_);
    layout->addLayout(pattern_row);
    pattern_problem_ = new QLabel(this);
    pattern_problem_->setObjectName(QStringLiteral("renamePatternProblem"));
    pattern_problem_->setWordWrap(true);
    pattern_problem_->setVisible(false);
    layout->addWidget(pattern_problem_);
    // Hidden and read-only: it only carries the layer's ext from loadLayer to applyTo, and reset
    // puts back "*".
    ext_pattern_ = new QLineEdit(QStringLiteral("*"), this);
    ext_pattern_->setObjectName(QStringLiteral("renameExtensionEdit"));
    ext_pattern_->setReadOnly(true);
    ext_pattern_->setVisible(false);
    layout->addWidget(new QLabel(tr("* stands for the photo's own name."), this));
    layout->addWidget(new QLabel(tr("# stands for the counter, in digits or letters (## for two places)."), this));

    auto* counter = new QGridLayout;
    numeric_ = new QRadioButton(tr("Numeric counter"), this);
    numeric_->setObjectName(QStringLiteral("numericCounterRadio"));
    numeric_->setChecked(true);
    letters_ = new QRadioButton(tr("Alphanumeric counter"), this);
    letters_->setObjectName(QStringLiteral("letterCounterRadio"));
    counter->addWidget(numeric_, 0, 0);
    counter->addWidget(letters_, 0, 1);

    auto* start_label = new QLabel(tr("Beginning point"), this);
    start_edit_ = new QLineEdit(QStringLiteral("0"), this);
    start_edit_->setObjectName(QStringLiteral("counterStartEdit"));
    start_edit_->setAccessibleName(tr("Beginning point"));
    start_label->setBuddy(start_edit_);
    start_up_ = new QToolButton(this);
    start_up_->setObjectName(QStringLiteral("counterStartUpButton"));
    start_up_->setArrowType(Qt::UpArrow);
    start_up_->setToolTip(tr("Next start"));
    start_up_->setAccessibleName(tr("Next start"));
    start_down_ = new QToolButton(this);
    start_down_->setObjectName(QStringLiteral("counterStartDownButton"));
    start_down_->setArrowType(Qt::DownArrow);
    start_down_->setToolTip(tr("Previous start"));
    start_down_->setAccessibleName(tr("Previous start"));
    auto* start_row = new QHBoxLayout;
    start_row->addWidget(start_edit_, 1);
    start_row->addWidget(start_up_);
    start_row->addWidget(start_down_);
    counter->addWidget(start_label, 1, 0);
    counter->addLayout(start_row, 1, 1);

    auto* step_label = new QLabel(tr("Increasing numerical value"), this);
    step_ = new QSpinBox(this);
    step_->setObjectName(QStringLiteral("counterStepSpin"));
    step_->setAccessibleName(step_label->text());
    step_->setRange(0, 10000);
    step_->setValue(1);
    step_label->setBuddy(step_);
    counter->addWidget(step_label, 2, 0);
    counter->addWidget(step_, 2, 1);

    case_ = new QComboBox(this);
    case_->setObjectName(QStringLiteral("renameCaseCombo"));
    case_->addItems({tr("No Change"), tr("File name to Capital"), tr("File name to Lowercase"),
                     tr("Extension to Capital"), tr("Extension to Lowercase"), tr("All to Capital"),
                     tr("All to Lowercase")});
    case_->setAccessibleName(tr("Case"));
    auto* case_label = new QLabel(tr("Case:"), this);
    case_label->setBuddy(case_);
    counter->addWidget(case_label, 3, 0);
    counter->addWidget(case_, 3, 1);
    layout->addLayout(counter);

    model_ = new RenameModel(this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("renameTable"));
    table_->setAccessibleName(tr("New names"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setShowGrid(true);
    table_->verticalHeader()->setVisible(false);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of one text line plus 6 pixels.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(0, 100);
    table_->setColumnWidth(1, 200);
    layout->addWidget(table_, 1);

    auto* buttons = new QHBoxLayout;
    add_ = new QPushButton(tr("Apply"), this);
    add_->setObjectName(QStringLiteral("renameAddButton"));
    add_->setToolTip(tr("Add the rename layer"));
    reset_ = new QPushButton(tr("Reset"), this);
    reset_->setObjectName(QStringLiteral("renameResetButton"));
    buttons->addStretch();
    buttons->addWidget(add_);
    buttons->addWidget(reset_);
    layout->addLayout(buttons);

    connect(pattern_, &QLineEdit::textChanged, this, &RenamePanel::settingsChanged);
    connect(numeric_, &QRadioButton::toggled, this, &RenamePanel::counterModeChanged);
    connect(start_edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // A valid start takes effect at once; a wrong one is answered when the box is left.
        if (numeric_->isChecked()) {
            bool ok = false;
            // Text that is not a number, or lies outside the 32-bit range, is left alone here;
            // validateStart answers it when editing finishes.
            const long long v = text.toLongLong(&ok);
            if (!ok || v < INT32_MIN || v > INT32_MAX) return;
            start_ = v;
        } else {
            // In letter mode typed letters are upper-cased in place with the cursor kept; setText
            // emits textChanged but not textEdited, so this handler does not run again.
            const QString upper = text.toUpper();
            if (upper != text) {
                const int cursor = start_edit_->cursorPosition();
                start_edit_->setText(upper);
                start_edit_->setCursorPosition(cursor);
            }
            // Anything but letters waits for validateStart; a valid entry sets start_ from
            // batch::y_123 of the letters.
            if (!OnlyLetters(upper)) return;
            start_ = std::stoll(batch::y_123(upper.toStdString()));
        }
        settingsChanged();
    });
    // editingFinished also comes when the box loses focus, so a wrong start is answered then.
    connect(start_edit_, &QLineEdit::editingFinished, this, &RenamePanel::validateStart);
    connect(start_up_, &QToolButton::clicked, this, [this] { stepStart(1); });
    connect(start_down_, &QToolButton::clicked, this, [this] { stepStart(-1); });
    connect(step_, &QSpinBox::valueChanged, this, &RenamePanel::settingsChanged);
    connect(case_, &QComboBox::currentIndexChanged, this, &RenamePanel::settingsChanged);
    // Apply asks the editor to add the layer; showPatternProblem enables it only when
    // setAddEnabled allows and the pattern is usable.
    connect(add_, &QPushButton::clicked, this, &LayerPanel::addRequested);
    connect(reset_, &QPushButton::clicked, this, [this] {
        // reset blocks every signal, so edited is emitted once by hand afterwards.
        reset();
        pattern_->setFocus();
        emit edited();
    });
    // Fills the widgets and the list from the defaults before the panel is first shown, without
    // emitting edited.
    reset();
}

void RenamePanel::showEvent(QShowEvent* event) {
    LayerPanel::showEvent(event);
    // The photo list can change while the panel is hidden, so the names are computed again each
    // time it appears.
    refreshList();
}

void RenamePanel::setAddEnabled(bool on) {
    // Kept so every later pattern check combines it with the pattern's own state.
    add_allowed_ = on;
    showPatternProblem();
}

bool RenamePanel::showPatternProblem() {
    // An empty problem text means the pattern is usable.
    const std::string problem = batch::RenamePatternProblem(pattern_->text().toStdString());
    pattern_problem_->setText(QString::fromStdString(problem));
    pattern_problem_->setVisible(!problem.empty());
    add_->setEnabled(add_allowed_ && problem.empty());
    return problem.empty();
}

void RenamePanel::reset() {
    // Blocked so setting each default does not run settingsChanged or emit edited once per widget;
    // the list is refreshed once at the end.
    const QSignalBlocker b1(pattern_), b2(numeric_), b3(letters_), b4(start_edit_), b5(step_), b6(case_);
    // With no photos the default pattern is built from an empty name.
    const std::string first = photos_.size() ? photos_.entries().front().path.filename().string() : std::string();
    pattern_->setText(QString::fromStdString(batch::DefaultNamePattern(first)));
    ext_pattern_->setText(QStringLiteral("*"));
    numeric_->setChecked(true);
    start_ = 0;
    start_edit_->setText(QStringLiteral("0"));
    step_->setValue(1);
    case_->setCurrentIndex(0);
    showPatternProblem();
    refreshList();
}

layers::RenameLayer RenamePanel::currentLayer() const {
    layers::RenameLayer layer;
    applyTo(layer);
    // applyTo keeps only a usable pattern, so the typed text is set afterwards and the list
    // follows it even while it has a problem.
    layer.name = pattern_->text().toStdString();  // the list shows what the pattern typed would give
    return layer;
}

void RenamePanel::refreshList() {
    std::vector<std::string> names;
    names.reserve(photos_.size());
    for (const auto& e : photos_.entries()) names.push_back(e.path.filename().string());
    // The rows come from the same layer settings the batch run uses, one row per photo in list
    // order.
    model_->setRows(batch::RenameRowsFromLayer(currentLayer(), names));
}

void RenamePanel::settingsChanged() {
    // The list is refreshed even for an unusable pattern, while edited waits for a usable one.
    const bool usable = showPatternProblem();
    refreshList();
    // A pattern that cannot be used is not taken: the layer keeps its last usable one.
    if (usable) emit edited();
}

void RenamePanel::showStart() {
    const QSignalBlocker block(start_edit_);
    // Numeric mode shows start_ as a number, letter mode as batch::y_abc(start_).
    start_edit_->setText(numeric_->isChecked() ? QString::number(start_)
                                                : QString::fromStdString(batch::y_abc(start_)));
}

void RenamePanel::counterModeChanged() {
    // showStart runs first so the box holds the new mode's form of start_ when validateStart reads
    // it back.
    showStart();
    validateStart();
    settingsChanged();
}

void RenamePanel::validateStart() {
    const QString text = start_edit_->text();
    if (numeric_->isChecked()) {
        bool ok = false;
        const long long v = text.toLongLong(&ok);
        // The range is that of the layer's 32-bit begin_point, which applyTo casts to.
        if (ok && v >= INT32_MIN && v <= INT32_MAX) {
            start_ = v;
            return;
        }
        // A wrong entry falls back to 0, and the list and layer are updated before the message
        // opens.
        start_ = 0;
        showStart();
        settingsChanged();
        OpenMessage(this, tr(kInvalidDigit), MessageButtons::kOkOnly);
    } else {
        const QString upper = text.toUpper();
        if (OnlyLetters(upper)) {
            start_ = std::stoll(batch::y_123(upper.toStdString()));
            // Lower-case letters are rewritten in upper case in the box.
            if (upper != text) showStart();
            return;
        }
        start_ = 0;
        showStart();
        settingsChanged();
        OpenMessage(this, tr(kInvalidLetter), MessageButtons::kOkOnly);
    }
}

void RenamePanel::stepStart(int delta) {
    // The box is read first, so a start typed but not yet confirmed is the one stepped from.
    validateStart();
    const long long v = start_ + delta;
    // Only a step down from 0 is caught: with delta -1 and start_ 0, v is -1, so start_ stays 0
    // and the message for the current mode opens.
    if (v < 0 && start_ >= 0) {
        // The arrows stop at the first value, 0 or "A".
        start_ = 0;
        showStart();
        settingsChanged();
        OpenMessage(this, tr(numeric_->isChecked() ? kInvalidDigit : kInvalidLetter), MessageButtons::kOkOnly);
        return;
    }
    // A step past the 32-bit range is ignored and the start stays as it is.
    if (v > INT32_MAX || v < INT32_MIN) return;
    start_ = v;
    showStart();
    settingsChanged();
}

void RenamePanel::loadLayer(const layers::Layer& layer) {
    // Any other kind is ignored; the static_cast relies on this ID check.
    if (layer.ID != layers::kNameLayer) return;
    const auto& name = static_cast<const layers::RenameLayer&>(layer);
    {
        // Blocked so loading does not emit edited or refresh the list per field; the check and the
        // refresh happen once below.
        const QSignalBlocker b1(pattern_), b2(numeric_), b3(letters_), b4(start_edit_), b5(step_), b6(case_);
        pattern_->setText(QString::fromStdString(name.name));
        ext_pattern_->setText(QString::fromStdString(name.ext));
        // Numeric unless only by_abc is set: with neither flag set, the counter is numeric.
        const bool numeric = name.name_layer.by_123 || !name.name_layer.by_abc;
        numeric_->setChecked(numeric);
        letters_->setChecked(!numeric);
        // A letter start is begin_abc less 65, or 0 when begin_abc is zero.
        start_ = numeric ? name.name_layer.begin_point
                         : (name.name_layer.begin_abc ? static_cast<long long>(name.name_layer.begin_abc) - 65 : 0);
        showStart();
        // Values from the layer are clamped into the step box's 0 to 10000 and into the case
        // list's indexes.
        step_->setValue(std::clamp<int>(name.name_layer.skip, step_->minimum(), step_->maximum()));
        case_->setCurrentIndex(std::clamp<int>(name.name_layer.option, 0, case_->count() - 1));
    }
    showPatternProblem();
    refreshList();
}

void RenamePanel::applyTo(layers::Layer& layer) const {
    if (layer.ID != layers::kNameLayer) return;
    auto& name = static_cast<layers::RenameLayer&>(layer);
    const std::string pattern = pattern_->text().toStdString();
    // An unusable pattern leaves the layer's name as it was.
    if (batch::RenamePatternProblem(pattern).empty()) name.name = pattern;
    name.ext = ext_pattern_->text().toStdString();
    // A numeric start is stored as begin_point cut to 32 bits; a letter start as u'A' plus the
    // first character of batch::y_abc(start_) less 'A', or u'A' itself for a negative start.
    const bool numeric = numeric_->isChecked();
    name.name_layer.by_123 = numeric;
    name.name_layer.by_abc = !numeric;
    // The layer keeps a letter start as its first letter only.
    if (numeric)
        name.name_layer.begin_point = int32_t(start_);
    else
        name.name_layer.begin_abc = char16_t(u'A' + (start_ >= 0 ? batch::y_abc(start_)[0] - 'A' : 0));
    name.name_layer.skip = step_->value();
    name.name_layer.option = case_->currentIndex();
}

std::unique_ptr<layers::Layer> RenamePanel::makeLayer() const {
    auto layer = std::make_unique<layers::RenameLayer>();
    // The new layer takes every current setting; an unusable pattern leaves its name at the
    // RenameLayer default.
    applyTo(*layer);
    return layer;
}

}  // namespace lumetra::app
