/*
 * Presents a list of rename rows as a flat two-column table: column 0 shows each row's old_name
 * and column 1 its new_name, and setRows swaps the whole list at once.
 */
#include "app/editor/rename_model.h"

#include <QFile>

#include "app/common/qt_interop.h"

namespace lumetra::app {

void RenameModel::setRows(std::vector<batch::RenameRow> rows) {
    // A model reset, so attached views drop their rows and ask again for counts and data.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// A flat table: any valid parent has no children.
int RenameModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int RenameModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant RenameModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= rows_.size()) return {};
    // Tooltips give the same name as the cell, so a name cut off by its column can still be read.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const batch::RenameRow& row = rows_[size_t(index.row())];
    // Names are file-system bytes; shown the way the file manager shows them.
    return FromFileName(index.column() == 0 ? row.old_name : row.new_name);
}

QVariant RenameModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == 0 ? tr("Old Name") : tr("New Name");
}

}  // namespace lumetra::app
