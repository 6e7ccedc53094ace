#pragma once
// The rename panel's two-column list: each photo's name and the name the batch run writes for it. A table
// model, so lists of thousands of photos cost only the rows on screen.

#include <QAbstractTableModel>

#include <vector>

#include "core/batch/rename.h"

namespace lumetra::app {

class RenameModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<batch::RenameRow> rows);
    const std::vector<batch::RenameRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<batch::RenameRow> rows_;
};

}  // namespace lumetra::app
