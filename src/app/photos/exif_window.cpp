/*
 * Reads one photo's EXIF parameters on a Qt Concurrent worker, fills a two-column table with the
 * editor's rows followed by read-only extra entries, and on OK writes back only the cells the user
 * changed, through the source-edit pool. readPhoto must run first: OK stays disabled, and accept
 * returns early, until the read's result has arrived. Each worker reports through a QFutureWatcher
 * parented to the window, whose finished handler runs on the GUI thread, deletes the watcher
 * later, and either shows the engine's exception text or updates state and emits a signal. Number
 * formats come from the user's locale and are copied into each worker.
 */
#include "app/photos/exif_window.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <map>
#include <set>

#include "app/photos/source_transform.h"
#include "app/common/app_context.h"
#include "app/common/message_window.h"
#include "app/common/window_placement.h"

namespace lumetra::app {

namespace {

// Carries the read back to the GUI thread; a non-empty error means the reader threw and parameters
// is left default-constructed.
struct ReadOutcome {
    source_edit::ExifParameters parameters;
    QString error;
};

}  // namespace

// Only a single ASCII decimal point is taken over, because the format holds it as one char; any
// other point keeps the format's default. The group separator is copied as a UTF-8 string, so a
// multi-byte separator passes through whole.
source_edit::NumberFormat ExifWindow::LocaleNumbers() {
    const QLocale locale;
    source_edit::NumberFormat format;
    const QString point = locale.decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 128) format.decimal_separator = point.at(0).toLatin1();
    format.thousands_separator = locale.groupSeparator().toStdString();
    return format;
}

ExifWindow::ExifWindow(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("exifWindow"));
    setWindowTitle(tr("EXIF"));
    resize(480, 560);

    table_ = new QTableWidget(0, 2, this);
    table_->setObjectName(QStringLiteral("exifTable"));
    table_->setAccessibleName(tr("EXIF"));
    table_->setHorizontalHeaderLabels({tr("Name"), tr("Value")});
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(20);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(0, 185);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key press on a selected cell starts editing; the item flags set in fill decide which
    // cells actually accept it.
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);

    read_only_label_ = new QLabel(tr("* Read only."), this);
    read_only_label_->setObjectName(QStringLiteral("readOnlyLegendLabel"));
    editable_label_ = new QLabel(tr("Information can be edited."), this);
    editable_label_->setObjectName(QStringLiteral("editableLegendLabel"));
    ok_ = new QPushButton(tr("OK"), this);
    ok_->setObjectName(QStringLiteral("exifOkButton"));
    ok_->setDefault(true);
    ok_->setEnabled(false);  // until the photo has been read
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("exifCancelButton"));

    auto* legend = new QVBoxLayout;
    legend->setSpacing(0);
    legend->addWidget(read_only_label_);
    legend->addWidget(editable_label_);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(legend);
    bottom->addStretch(1);
    bottom->addWidget(ok_);
    bottom->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addLayout(bottom);

    connect(ok_, &QPushButton::clicked, this, &ExifWindow::accept);
    connect(cancel_, &QPushButton::clicked, this, &ExifWindow::reject);
}

void ExifWindow::readPhoto(const QString& path) {
    path_ = path;
    setWindowTitle(tr("%1 \u2014 EXIF").arg(QFileInfo(path).fileName()));
    // Disabled again so OK cannot be pressed until this read's result is in.
    ok_->setEnabled(false);
    // The watcher is a child of the window and the connection uses the window as context, so if
    // the window is destroyed first, the watcher and its handler go with it.
    auto* watcher = new QFutureWatcher<ReadOutcome>(this);
    connect(watcher, &QFutureWatcher<ReadOutcome>::finished, this, [this, watcher] {
        ReadOutcome outcome = watcher->result();
        watcher->deleteLater();
        if (!outcome.error.isEmpty()) {
            // The message goes to the owner, not this window, because the window is rejected right
            // after.
            OpenMessage(parentWidget(), outcome.error, MessageButtons::kOkOnly);
            reject();
            return;
        }
        // fill reads outcome.parameters before it is moved into parameters_; swapping these two
        // lines would fill the table from a moved-from object.
        fill(outcome.parameters);
        parameters_ = std::move(outcome.parameters);
        ok_->setEnabled(true);
        emit loaded();
    });
    // Path and format are worked out on the GUI thread and captured by value, so the worker uses
    // no Qt objects of the window.
    const std::filesystem::path file = ToPath(path);
    const source_edit::NumberFormat format = LocaleNumbers();
    watcher->setFuture(QtConcurrent::run([file, format] {
        ReadOutcome outcome;
        try {
            outcome.parameters = source_edit::ReadParameters(file, format);
        } catch (const std::exception& e) {
            outcome.error = QString::fromUtf8(e.what());
        }
        return outcome;
    }));
}

void ExifWindow::fill(const source_edit::ExifParameters& parameters) {
    const auto& rows = parameters.rows;
    // On duplicate keys emplace keeps the first shown entry.
    std::map<std::string, const source_edit::ExifShownRow*> shown;
    for (const source_edit::ExifShownRow& row : parameters.shown) shown.emplace(row.key, &row);
    // Row 0 of the engine's table is the header. The editor's rows come first, then the entries it has no
    // row for.
    std::vector<const source_edit::ExifShownRow*> extra;
    // Empty keys are never recorded, so a shown entry with an empty key always lands among the
    // extras.
    std::set<std::string> in_rows;
    for (const auto& row : rows)
        if (!row.key.empty()) in_rows.insert(row.key);
    for (const source_edit::ExifShownRow& row : parameters.shown)
        if (!in_rows.count(row.key)) extra.push_back(&row);
    // The header row is not shown. For example, a header plus 12 fields gives 12 table rows; with
    // 3 extras the table has 15, and the extras start at row 12. An empty rows vector gives 0
    // rather than -1.
    const int editor_rows = rows.empty() ? 0 : static_cast<int>(rows.size()) - 1;
    table_->setRowCount(editor_rows + static_cast<int>(extra.size()));
    shown_values_.clear();
    // Read-only cells borrow the palette's placeholder colour to look dimmed.
    const QColor read_only_text = palette().color(QPalette::PlaceholderText);
    auto put = [&](int row, const QString& name_text, const QString& value_text, bool editable) {
        auto* name = new QTableWidgetItem(name_text);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto* value = new QTableWidgetItem(value_text);
        value->setToolTip(value_text);
        if (editable) {
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        } else {
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            value->setForeground(read_only_text);
            name->setForeground(read_only_text);
        }
        table_->setItem(row, 0, name);
        table_->setItem(row, 1, value);
    };
    // Starts at 1 to skip the header, so engine row i lands in table row i - 1.
    for (size_t i = 1; i < rows.size(); ++i) {
        // The value with its meaning where there is one; typing a new value writes what was typed.
        QString value = QString::fromStdString(rows[i].value);
        const auto described = shown.find(rows[i].key);
        // A described value replaces the raw one only when it is non-empty.
        if (described != shown.end() && !described->second->value.empty())
            value = QString::fromStdString(described->second->value);
        // Appended once per editor row, read-only ones included, so index i - 1 lines up with the
        // table row that edited() checks.
        shown_values_ << value;
        put(static_cast<int>(i) - 1, QString::fromStdString(rows[i].name), value, rows[i].editable);
    }
    // Extras follow the editor rows, marked with the "*" the legend explains, and are never
    // editable.
    for (size_t k = 0; k < extra.size(); ++k)
        put(editor_rows + static_cast<int>(k), QString::fromStdString(extra[k]->label) + QStringLiteral("   *"),
            QString::fromStdString(extra[k]->value), false);
    // Starts on the first value cell, so a typed key edits it at once when it is editable.
    if (table_->rowCount() > 0) table_->setCurrentCell(0, 1);
    fitToRows();
}

// Only ever widens the window. For example, a 190-pixel name column, 320 pixels of values, a
// 22-pixel frame and 18 pixels of margins ask for 550, capped on a 1920-wide screen at 1920 * 9 /
// 10 = 1728.
void ExifWindow::fitToRows() {
    table_->resizeColumnToContents(0);
    const int value_width = static_cast<const QAbstractItemView*>(table_)->sizeHintForColumn(1);  // public there
    const int frame = table_->frameWidth() * 2 + table_->verticalScrollBar()->sizeHint().width() + 4;
    const int margins = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    int wanted = table_->columnWidth(0) + value_width + frame + margins;
    if (const QScreen* screen = this->screen()) wanted = std::min(wanted, screen->availableGeometry().width() * 9 / 10);
    if (wanted > width()) resize(wanted, height());
}

// Works on a copy of what was read and overwrites only editable rows whose cell text differs from
// what fill showed. A described value left alone therefore keeps its raw value instead of being
// written back as display text.
source_edit::ExifParameters ExifWindow::edited() const {
    source_edit::ExifParameters out = parameters_;
    for (size_t i = 1; i < out.rows.size(); ++i) {
        const int row = static_cast<int>(i) - 1;
        const QTableWidgetItem* value = table_->item(row, 1);
        // A missing item or a read-only row keeps its value as read.
        if (!value || !out.rows[i].editable) continue;
        if (row < shown_values_.size() && value->text() == shown_values_[row]) continue;  // untouched
        out.rows[i].value = value->text().toStdString();
    }
    return out;
}

void ExifWindow::accept() {
    if (parameters_.rows.empty()) return;  // not read yet
    // Stops a second click from starting a second write; both outcomes enable OK again.
    ok_->setEnabled(false);
    struct WriteResult {
        bool ok = false;
        QString message;
    };
    auto* watcher = new QFutureWatcher<WriteResult>(this);
    connect(watcher, &QFutureWatcher<WriteResult>::finished, this, [this, watcher] {
        const WriteResult result = watcher->result();
        watcher->deleteLater();
        ok_->setEnabled(true);
        if (!result.ok) {
            OpenMessage(this, result.message, MessageButtons::kOkOnly);
            // The window stays open after a failure so the user can correct the values and try
            // again.
            emit writeFailed(result.message);
            return;
        }
        emit written(path_);
        // Calls the base class directly, because this class's accept would start another write.
        QDialog::accept();
    });
    // The table items are read here on the GUI thread; the worker gets only the copied parameters.
    source_edit::ExifParameters parameters = edited();
    const source_edit::NumberFormat format = LocaleNumbers();
    // Through the worker that rewrites source files, so it never meets a turn of the same file.
    watcher->setFuture(QtConcurrent::run(&SourceEditPool(), [parameters = std::move(parameters), format] {
        // Every exception becomes a WriteResult, so the watcher always receives a result.
        try {
            source_edit::WriteParameters(parameters, format);
            return WriteResult{true, {}};
        } catch (const std::exception& e) {
            return WriteResult{false, QString::fromUtf8(e.what())};
        }
    }));
}

ExifWindow* OpenExifWindow(QWidget* owner, const QString& path) {
    auto* window = new ExifWindow(owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    CentreOn(window, owner ? owner->window() : nullptr);
    // The read starts before open(); open() returns at once, and the window deletes itself when
    // closed, so the returned pointer is valid only until then.
    window->readPhoto(path);
    window->open();
    return window;
}

}  // namespace lumetra::app
